// Host globals that several parts of the plug-in read: the clock, the mouse, the screen and the
// game's control configuration.
#pragma once

#include <cstdint>

#include "kit/host_address.h"
#include "kit/host_call.h"

namespace vt {

// i32: the host's running time in milliseconds.
extern HostEntry kHostTimerMs;
inline int32_t HostTimerMs() {
    const uint32_t a = kHostTimerMs.Address();
    return a == 0 ? 0 : HostField<int32_t>(a, 0);
}

// The host's mouse input of this frame, 16 bytes, and the flag that is set while the host itself has
// the mouse busy (u8).
extern HostEntry kHostMouseState;
extern HostEntry kHostMouseBusyFlag;
struct HostMouseState {
    uint8_t leftButton; // nonzero while held
    uint8_t otherButtons[7];
    float moveX; // horizontal movement
    float moveY; // vertical movement; positive moves up
};
static_assert(sizeof(HostMouseState) == 16);
static_assert(__builtin_offsetof(HostMouseState, moveX) == 8);
static_assert(__builtin_offsetof(HostMouseState, moveY) == 12);
inline HostMouseState& MouseState() {
    return HostField<HostMouseState>(kHostMouseState.Address(), 0);
}
inline float MouseDx() {
    return MouseState().moveX;
}
inline float MouseDy() {
    return MouseState().moveY;
}

// The screen, in pixels.
extern HostEntry kHostScreen;
constexpr uint32_t kScreenWidth = 12;  // i32
constexpr uint32_t kScreenHeight = 16; // i32

// u8: the game's control configuration, nonzero for the classic one (with which first-person mode
// never comes on).
extern HostEntry kHostModeByte;

} // namespace vt
