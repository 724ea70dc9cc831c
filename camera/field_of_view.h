// The field of view of first-person mode: a base value from the settings, narrowed while the player
// aims certain weapons on foot, moved at a fixed angular speed once per camera frame.
#pragma once

namespace vt {

// On entering first-person mode: ViewState.currentFov starts at the settings' base value.
void StartFieldOfView();

// Moves ViewState.currentFov one camera frame towards its target. The last step of the camera frame
// while first-person mode is active.
void UpdateFieldOfView();

} // namespace vt
