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

// The host's mouse input of this frame, 16 bytes: u8 left button at +0, f32 horizontal movement
// at +8, f32 vertical movement at +12.
constexpr HostAddress kHostMouseState{0x8809F0, 0x8809A0, 0x890AE0};

// The screen: i32 width at +12 and i32 height at +16, in pixels.
constexpr HostAddress kHostScreen{0x8F4360, 0x8F4414, 0};

// Model description pointers by model index.
constexpr HostAddress kHostModelInfoTable = Fixed(0x83D408);

} // namespace vt
