// The host's world-to-screen projection: the globals it reads and the routine it transforms a point
// with. Its entry is a site of kit/call_sites.h (kProjectPointEntry).
#pragma once

#include <cstdint>

#include "kit/host_address.h"

namespace vt {

extern HostEntry kHostViewMatrix;     // HostMatrix: the world-to-camera matrix
extern HostEntry kHostFarClip;        // f32: the far distance
extern HostEntry kHostFovDegrees;     // f32: the current field of view, in degrees
extern HostEntry kHostTransformPoint; // cdecl (result vector, matrix, point)

} // namespace vt
