// The host's pad: the object the host's HostGetPad routine gives for a pad index, and the routines
// that read the look controls from it.
#pragma once

#include <cstdint>

#include "kit/host_address.h"
#include "kit/host_call.h"

namespace vt {

constexpr uint32_t kPadControlsDisabled = 0xDF; // u8: nonzero while the player's controls are off
// A look axis at full deflection of the stick, as the host's pad look routines report it (the stick's
// own signed range); the host's scaling past its own dead zone may report a little more.
constexpr int kPadAxisFull = 128;

extern HostEntry kHostGetPad;           // cdecl (pad index) -> pad
extern HostEntry kHostPadLookUpDown;    // thiscall (pad) -> i16 in AX
extern HostEntry kHostPadLookLeftRight; // thiscall (pad) -> i16 in AX
extern HostEntry kHostPadLookBehind;    // thiscall (pad) -> bool
extern HostEntry kHostPadLookLeft;      // thiscall (pad) -> bool
extern HostEntry kHostPadLookRight;     // thiscall (pad) -> bool
extern HostEntry kHostPadAimHeld;       // thiscall (pad) -> bool

inline uint32_t HostGetPad(int32_t index) {
    return CallCdecl<uint32_t>(kHostGetPad.Address(), index);
}
// The look axes are signed 16-bit values in AX: the host promises nothing about the upper half of
// EAX, so only the low half is read (the same value whenever the host sign-extends).
inline int16_t PadAxis(uint32_t eax) {
    return static_cast<int16_t>(eax & 0xFFFF);
}
inline int16_t HostPadLookUpDown(uint32_t pad) {
    return PadAxis(CallThis<uint32_t>(kHostPadLookUpDown.Address(), reinterpret_cast<void*>(pad)));
}
inline int16_t HostPadLookLeftRight(uint32_t pad) {
    return PadAxis(CallThis<uint32_t>(kHostPadLookLeftRight.Address(), reinterpret_cast<void*>(pad)));
}
inline bool HostPadLookBehind(uint32_t pad) {
    return CallThis<bool>(kHostPadLookBehind.Address(), reinterpret_cast<void*>(pad));
}
inline bool HostPadLookLeft(uint32_t pad) {
    return CallThis<bool>(kHostPadLookLeft.Address(), reinterpret_cast<void*>(pad));
}
inline bool HostPadLookRight(uint32_t pad) {
    return CallThis<bool>(kHostPadLookRight.Address(), reinterpret_cast<void*>(pad));
}
inline bool HostPadAimHeld(uint32_t pad) {
    return CallThis<uint8_t>(kHostPadAimHeld.Address(), reinterpret_cast<void*>(pad)) != 0;
}

// The player's pad, and whether its controls are off.
inline uint32_t PlayerPad() {
    return HostGetPad(0);
}
inline bool ControlsDisabled(uint32_t pad) {
    return HostField<uint8_t>(pad, kPadControlsDisabled) != 0;
}

} // namespace vt
