// The host routines the camera uses, with the calling convention and arguments of each, and the
// ways it reaches the host's objects.
//
// Matrix work is done by the host's own routines on HostMatrix objects that live on the plug-in's
// stack (or in its static data, ViewMatrix). No struct crosses the boundary by value: a routine that
// gives a matrix constructs it into storage the caller passes first.
#pragma once

#include <cstdint>

#include "kit/host_address.h"
#include "kit/host_call.h"
#include "kit/host_globals.h"
#include "kit/host_pad.h"
#include "kit/host_player.h" // HostPlayerCharacter
#include "kit/host_skeleton.h"

namespace vt {

// The host's matrix object. A frame matrix is the first 64 bytes of this layout as the host keeps it
// inside a frame; a HostMatrix may be bound to one, work on a copy of it and write it back.
struct HostMatrix {
    float right[3];     // image of the unit X axis
    uint32_t rightWord; // word after the right row (copied with the matrix)
    float forward[3];   // image of the unit Y axis
    uint32_t forwardWord;
    float up[3]; // image of the unit Z axis
    uint32_t upWord;
    float position[3];
    uint32_t positionWord;
    void* bound;       // the frame matrix this object is bound to, or null
    uint8_t ownsBound; // owns the bound frame matrix
    uint8_t reserved[3];
};
static_assert(sizeof(HostMatrix) == 72);
static_assert(__builtin_offsetof(HostMatrix, forward) == 16);
static_assert(__builtin_offsetof(HostMatrix, up) == 32);
static_assert(__builtin_offsetof(HostMatrix, position) == 48);
static_assert(__builtin_offsetof(HostMatrix, bound) == 64);
static_assert(__builtin_offsetof(HostMatrix, ownsBound) == 68);

// A frame matrix as the host keeps it inside a frame: the first 64 bytes of the HostMatrix layout.
struct FrameMatrix {
    float right[3];
    uint32_t rightWord;
    float forward[3];
    uint32_t forwardWord;
    float up[3];
    uint32_t upWord;
    float position[3];
    uint32_t positionWord;
};
static_assert(sizeof(FrameMatrix) == 64);

namespace host {

// Matrix routines (1.0 / 1.1).
constexpr HostAddress kMatrixConstructBound{0x4B8D90, 0x4B8E80}; // thiscall (frame matrix, owns)
constexpr HostAddress kMatrixDestroy{0x4B8DB0, 0x4B8EA0};        // thiscall ()
constexpr HostAddress kMatrixAssign{0x4B8F40, 0x4B9030};         // thiscall (source) -> this
constexpr HostAddress kMatrixSetRotate{0x4B93A0, 0x4B9490};      // thiscall (x, y, z radians)
constexpr HostAddress kMatrixMultiply{0x4B9D60, 0x4B9E50};       // cdecl (result, a, b) -> result
constexpr HostAddress kMatrixCopyValues{0x4B8D70, 0x4B8E60};     // thiscall (64-byte matrix)
constexpr HostAddress kMatrixInvert{0x4B9BF0, 0x4B9CE0};         // cdecl (result, m) -> result
constexpr HostAddress kMatrixWriteBack{0x4B8EC0, 0x4B8FB0};      // thiscall ()
constexpr HostAddress kMatrixAdjust{0x4B9070, 0x4B9160};         // thiscall ()
constexpr HostAddress kFrameWorldMatrix{0x4ED060, 0x4ED110};     // cdecl (frame, 64-byte buffer) -> matrix
// Other routines.
constexpr HostAddress kAngleOfVector{0x48CC30, 0x48CD30, 0x48CCC0}; // cdecl (f32 x, f32 y) -> f32 radians
constexpr HostAddress kGetPad{0x492F60, 0x493020};                  // cdecl (pad index) -> pad
constexpr HostAddress kPadLookUpDown{0x494130, 0x4941F0};           // thiscall (pad) -> i16 in AX
constexpr HostAddress kPadLookLeftRight{0x493F80, 0x494040};        // thiscall (pad) -> i16 in AX
constexpr HostAddress kPadLookBehind{0x4932F0, 0x4933B0};           // thiscall (pad) -> bool
constexpr HostAddress kPadLookLeft{0x493290, 0x493350};             // thiscall (pad) -> bool
constexpr HostAddress kPadLookRight{0x4932C0, 0x493380};            // thiscall (pad) -> bool
constexpr HostAddress kPadAimHeld{0x493970, 0x493A30};              // thiscall (pad) -> bool

} // namespace host

// Matrix operations. A stack HostMatrix starts zeroed (unbound, owning nothing), which is the state
// the host's plain construction leaves it in.
inline void HostMatrixConstructBound(HostMatrix* m, void* frameMatrix) {
    CallThis<void>(host::kMatrixConstructBound.Translate(), m, frameMatrix, false);
}
inline void HostMatrixDestroy(HostMatrix* m) {
    CallThis<void>(host::kMatrixDestroy.Translate(), m);
}
inline void HostMatrixAssign(HostMatrix* m, const HostMatrix* source) {
    CallThis<HostMatrix*>(host::kMatrixAssign.Translate(), m, source);
}
inline void HostMatrixSetRotate(HostMatrix* m, float x, float y, float z) {
    CallThis<void>(host::kMatrixSetRotate.Translate(), m, x, y, z);
}
inline void HostMatrixMultiply(HostMatrix* result, const HostMatrix* a, const HostMatrix* b) {
    CallCdecl<HostMatrix*>(host::kMatrixMultiply.Translate(), result, a, b);
}
inline void HostMatrixCopyValues(HostMatrix* m, const void* matrix64) {
    CallThis<void>(host::kMatrixCopyValues.Translate(), m, matrix64);
}
inline void HostMatrixInvert(HostMatrix* result, const HostMatrix* m) {
    CallCdecl<HostMatrix*>(host::kMatrixInvert.Translate(), result, m);
}
inline void HostMatrixWriteBack(HostMatrix* m) {
    CallThis<void>(host::kMatrixWriteBack.Translate(), m);
}
inline void HostMatrixAdjust(HostMatrix* m) {
    CallThis<void>(host::kMatrixAdjust.Translate(), m);
}
inline const void* HostFrameWorldMatrix(const void* frame, void* buffer64) {
    return CallCdecl<const void*>(host::kFrameWorldMatrix.Translate(), frame, buffer64);
}

inline float HostAngleOfVector(float x, float y) {
    return CallCdecl<float>(host::kAngleOfVector.Translate(), x, y);
}
inline uint32_t HostGetPad(int32_t index) {
    return CallCdecl<uint32_t>(host::kGetPad.Translate(), index);
}
// The look axes are signed 16-bit values in AX: the host promises nothing about the upper half of
// EAX, so only the low half is read (the same value whenever the host sign-extends).
inline int16_t PadAxis(uint32_t eax) {
    return static_cast<int16_t>(eax & 0xFFFF);
}
inline int16_t HostPadLookUpDown(uint32_t pad) {
    return PadAxis(CallThis<uint32_t>(host::kPadLookUpDown.Translate(), reinterpret_cast<void*>(pad)));
}
inline int16_t HostPadLookLeftRight(uint32_t pad) {
    return PadAxis(CallThis<uint32_t>(host::kPadLookLeftRight.Translate(), reinterpret_cast<void*>(pad)));
}
inline bool HostPadLookBehind(uint32_t pad) {
    return CallThis<bool>(host::kPadLookBehind.Translate(), reinterpret_cast<void*>(pad));
}
inline bool HostPadLookLeft(uint32_t pad) {
    return CallThis<bool>(host::kPadLookLeft.Translate(), reinterpret_cast<void*>(pad));
}
inline bool HostPadLookRight(uint32_t pad) {
    return CallThis<bool>(host::kPadLookRight.Translate(), reinterpret_cast<void*>(pad));
}
inline bool HostPadAimHeld(uint32_t pad) {
    return CallThis<uint8_t>(host::kPadAimHeld.Translate(), reinterpret_cast<void*>(pad)) != 0;
}

// The ways the camera reaches the host's objects.
inline FrameMatrix* LocalMatrix(uint32_t frame) {
    return &HostField<FrameMatrix>(frame, kFrameLocalMatrix);
}

inline uint32_t PlayerPad() {
    return HostGetPad(0);
}
inline bool ControlsDisabled(uint32_t pad) {
    return HostField<uint8_t>(pad, kPadControlsDisabled) != 0;
}
inline float MouseDx() {
    return HostField<float>(kHostMouseState.Translate(), kMouseDx);
}
inline float MouseDy() {
    return HostField<float>(kHostMouseState.Translate(), kMouseDy);
}

} // namespace vt
