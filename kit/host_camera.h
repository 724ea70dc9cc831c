// The host's camera object (HostCamera): one global object, at the same address in both editions.
#pragma once

#include <cstdint>

#include "kit/host_address.h"

namespace vt {

// Where it is: a fixed address, which the mode's places take fields of (kit/mode_places.h); the
// handlers reach it through the host address table.
constexpr HostAddress kHostCamera = Fixed(0x6FACF8);
extern HostEntry kHostCameraObject;

// Fields the mode controller reads and writes (byte offsets into the camera object).
constexpr uint32_t kCameraUsable = 0x5E;    // u8: 0 while the host has taken the camera over
constexpr uint32_t kVehicleZoomWord = 0xDA; // u16: the vehicle camera's zoom setting
constexpr uint32_t kCameraZoom = 0x160;     // f32: the on-foot zoom setting, 1.0 nearest, 4.0 farthest
constexpr uint32_t kCameraFloatA = 0x19C;   // f32: 0.5 while first-person mode is on
constexpr uint32_t kCameraFloatB = 0x1A0;   // f32: 0.5 while first-person mode is on
constexpr uint32_t kCameraMode = 0x1B0;     // u16: the host's camera mode

// Fields the camera frame writes.
constexpr uint32_t kCameraMatrix = 0x4;     // HostMatrix; the right row is kept negated
constexpr uint32_t kCameraLook = 0x2E4;     // 3 x f32
constexpr uint32_t kCameraPosition = 0x2F0; // 3 x f32
constexpr uint32_t kCameraUp = 0x308;       // 3 x f32
constexpr uint32_t kCameraRender = 0x7A0;   // pointer: the render camera
constexpr uint32_t kRenderNearPlane = 0x80; // render camera: f32 near plane

// The camera object in this process.
inline uint32_t HostCamera() {
    return kHostCameraObject.Address();
}

} // namespace vt
