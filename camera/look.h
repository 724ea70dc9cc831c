// Look control on foot and in a vehicle: turning the view from mouse and pad and posing the head.
#pragma once

#include <cstdint>

namespace vt {

// Angles are kept in degrees; these convert them in single precision.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;

// What one unit of mouse movement and of a pad look axis turn the view by, before sensitivity, and
// how far the view may look up or down, on foot and in a vehicle alike.
constexpr float kMouseFactor = 0.1f;
constexpr float kPadFactor = 0.025f;
constexpr float kPitchLimit = 70.0f;

void OnFootLook();
void InVehicleLook();

// The in-vehicle idle wait before the view re-centres starts again from `now` (host milliseconds):
// for the mode controller, when the host's clock went back.
void RestartIdleWait(int32_t now);

} // namespace vt
