// Look control on foot and in a vehicle: turning the view from mouse and pad and posing the head.
#pragma once

namespace vt {

void OnFootLook();
void InVehicleLook();

} // namespace vt
