// The host's field of view: the routine its four field-of-view call sites call, and the current
// field of view in degrees it keeps (HostFovDegrees), which its sprite projection reads.
#pragma once

#include <cstdint>

namespace sim {

// The host field-of-view routine (map::kFovRoutine, cdecl, one float in degrees) takes the value as
// the camera's field of view: it stores it in HostFovDegrees, records the call in
// Routines.fovRoutine and returns the value times kFovRoutineFactor.
struct FovRoutineCalls {
    int count;          // calls since the image was laid
    float lastReceived; // the argument of the last call
};
FovRoutineCalls FovRoutineSeen();

// HostFovDegrees; the host starts at 70.
uint32_t FovDegreesAddress();
float HostFov();
void SetHostFov(float degrees);

} // namespace sim
