// Host globals that several parts of the plug-in read.
#pragma once

#include <cstdint>

#include "kit/host_address.h"
#include "kit/host_call.h"

namespace vt {

// The host's running time in milliseconds.
constexpr HostAddress kHostTimerMs{0x885B48, 0x885AF8, 0};
inline int32_t HostTimerMs() {
    const uint32_t a = kHostTimerMs.Translate();
    return a == 0 ? 0 : HostField<int32_t>(a, 0);
}

// The host's mouse input of this frame, 16 bytes: u8 left button at +0, then the movement.
constexpr HostAddress kHostMouseState{0x8809F0, 0x8809A0, 0x890AE0};
constexpr uint32_t kMouseDx = 8;  // f32: horizontal movement
constexpr uint32_t kMouseDy = 12; // f32: vertical movement

// The screen, in pixels.
constexpr HostAddress kHostScreen{0x8F4360, 0x8F4414, 0};
constexpr uint32_t kScreenWidth = 12;  // i32
constexpr uint32_t kScreenHeight = 16; // i32

// Model description pointers by model index.
constexpr HostAddress kHostModelInfoTable = Fixed(0x83D408);

} // namespace vt
