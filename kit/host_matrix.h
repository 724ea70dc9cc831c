// The host's matrices and its routines on them, with the calling convention and arguments of each.
//
// Matrix work is done by the host's own routines on HostMatrix objects that live on the plug-in's
// stack (or in its static data). No struct crosses the boundary by value: a routine that gives a
// matrix constructs it into storage the caller passes first.
#pragma once

#include <cstdint>

#include "kit/host_address.h"
#include "kit/host_call.h"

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

// The routines.
extern HostEntry kHostMatrixConstructBound; // thiscall (frame matrix, owns)
extern HostEntry kHostMatrixDestroy;        // thiscall ()
extern HostEntry kHostMatrixAssign;         // thiscall (source) -> this
extern HostEntry kHostMatrixSetRotate;      // thiscall (x, y, z radians)
extern HostEntry kHostMatrixMultiply;       // cdecl (result, a, b) -> result
extern HostEntry kHostMatrixCopyValues;     // thiscall (64-byte matrix)
extern HostEntry kHostMatrixInvert;         // cdecl (result, m) -> result
extern HostEntry kHostMatrixWriteBack;      // thiscall ()
extern HostEntry kHostMatrixAdjust;         // thiscall ()
extern HostEntry kHostFrameWorldMatrix;     // cdecl (frame, 64-byte buffer) -> matrix
extern HostEntry kHostAngleOfVector;        // cdecl (f32 x, f32 y) -> f32 radians

// A stack HostMatrix starts zeroed (unbound, owning nothing), which is the state the host's plain
// construction leaves it in.
inline void HostMatrixConstructBound(HostMatrix* m, void* frameMatrix) {
    CallThis<void>(kHostMatrixConstructBound.Address(), m, frameMatrix, false);
}
inline void HostMatrixDestroy(HostMatrix* m) {
    CallThis<void>(kHostMatrixDestroy.Address(), m);
}
inline void HostMatrixAssign(HostMatrix* m, const HostMatrix* source) {
    CallThis<HostMatrix*>(kHostMatrixAssign.Address(), m, source);
}
inline void HostMatrixSetRotate(HostMatrix* m, float x, float y, float z) {
    CallThis<void>(kHostMatrixSetRotate.Address(), m, x, y, z);
}
inline void HostMatrixMultiply(HostMatrix* result, const HostMatrix* a, const HostMatrix* b) {
    CallCdecl<HostMatrix*>(kHostMatrixMultiply.Address(), result, a, b);
}
inline void HostMatrixCopyValues(HostMatrix* m, const void* matrix64) {
    CallThis<void>(kHostMatrixCopyValues.Address(), m, matrix64);
}
inline void HostMatrixInvert(HostMatrix* result, const HostMatrix* m) {
    CallCdecl<HostMatrix*>(kHostMatrixInvert.Address(), result, m);
}
inline void HostMatrixWriteBack(HostMatrix* m) {
    CallThis<void>(kHostMatrixWriteBack.Address(), m);
}
inline void HostMatrixAdjust(HostMatrix* m) {
    CallThis<void>(kHostMatrixAdjust.Address(), m);
}
inline const void* HostFrameWorldMatrix(const void* frame, void* buffer64) {
    return CallCdecl<const void*>(kHostFrameWorldMatrix.Address(), frame, buffer64);
}
inline float HostAngleOfVector(float x, float y) {
    return CallCdecl<float>(kHostAngleOfVector.Address(), x, y);
}

} // namespace vt
