// The host's input as the plug-in sees it: pad 0 (HostGetPad, its controls-disabled byte and look and
// aim controls), the mouse state of the frame, and the screen size.
#pragma once

#include <cstdint>

namespace sim {

// What the pad reports this frame; tests and scenarios set it, the host's pad routines return it.
struct PadInput {
    bool controlsDisabled; // the pad's byte at +223
    // The look axes as the host's routines give them: 0 inside the right stick's dead zone, otherwise
    // the stick beyond it scaled, at most about +-170. The routines return them as signed 16-bit
    // values in AX and leave kPadAxisUpperHalf in the upper half of EAX, which the host never
    // promises to clear.
    int16_t lookUpDown;    // vertical look axis
    int16_t lookLeftRight; // horizontal look axis
    bool lookBehind, lookLeft, lookRight;
    bool aim;
};
extern PadInput Pad;
constexpr uint32_t kPadAxisUpperHalf = 0x5A5A;

// The host's mouse state of this frame (HostMouseState, 16 bytes): button byte at +0, horizontal
// movement at +8, vertical at +12. The host writes the scenario's mouse input there when it reads
// input (just before the input site is called).
struct MouseInput {
    bool leftButton;
    float dx, dy;
};
extern MouseInput Mouse;
uint32_t MouseStateAddress();
uint32_t MouseBusyFlagAddress();

// The pad object HostGetPad(0) returns.
uint32_t PadAddress();

// HostScreen: width at +12, height at +16.
uint32_t ScreenAddress();
void SetScreenSize(int32_t width, int32_t height);

} // namespace sim
