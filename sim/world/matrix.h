// The host's matrix maths: the 72-byte matrix object and its routines, the world matrix of a frame
// through its parents, and the angle of a vector. The routines sit at the host's addresses; the same
// maths is offered to the simulator's modules and to tests as plain C++.
#pragma once

#include <cstdint>

namespace sim {

// A frame matrix: rows right, forward, up, position, each three floats and a word.
struct Matrix64 {
    float right[3];
    uint32_t rightWord;
    float forward[3];
    uint32_t forwardWord;
    float up[3];
    uint32_t upWord;
    float position[3];
    uint32_t positionWord;
};
static_assert(sizeof(Matrix64) == 64);

// The host's matrix object: a frame matrix, the frame matrix it is bound to and whether it owns it.
struct HostMatrixObject {
    Matrix64 m;
    uint32_t bound;
    uint8_t ownsBound;
    uint8_t reserved[3];
};
static_assert(sizeof(HostMatrixObject) == 72);

// The host's three-angle rotation, position zero. With c and s the cosines and sines of x, y, z:
// right = (cz cy - sz sx sy, cz sx sy + sz cy, -cx sy), forward = (-sz cx, cz cx, sx),
// up = (sz sx cy + cz sy, sz sy - cz sx cy, cx cy); that is Rz(z) * Rx(x) * Ry(y), first about Y,
// then about X, then about Z.
Matrix64 Rotation(float x, float y, float z);
Matrix64 Translation(float x, float y, float z);
// a's transform applied to b (b expressed in a's frame).
Matrix64 Product(const Matrix64& a, const Matrix64& b);
// The host's inverse, which takes every matrix as rigid: the transposed rotation, and the position
// -(transposed rotation x position). It is no inverse of a matrix that scales or shears.
Matrix64 RigidInverse(const Matrix64& m);
// The host's adjust operation: the orientation reset to right (1, 0, 0), forward (0, 1, 0), up
// (0, 0, 1); the position and the word after each row are kept.
Matrix64 OrientationReset(const Matrix64& m);
// The host's angle of the vector (x, y) in radians, from +x towards +y, in [0, 2 pi]: 0 for (0, 0)
// and 2 pi, not 0, for x > 0 with y = 0. It works by octant, in single precision: the arctangent of
// the smaller absolute coordinate over the larger (their quotient, rounded to single precision, and
// its arctangent rounded again), added to or taken from pi/2, pi, 3 pi/2 or 2 pi, so its last bits
// can differ from atan2's.
float AngleOfVector(float x, float y);

// Frames: the parent pointer at +4, the local matrix at +16.
constexpr uint32_t kFrameParent = 4;
constexpr uint32_t kFrameLocal = 16;
Matrix64& FrameLocal(uint32_t frame);
// The local matrix of the frame composed with those of all the frames it hangs from.
Matrix64 FrameWorld(uint32_t frame);

// Calls of the host's matrix routines since the image was laid.
struct MatrixRoutineCalls {
    int constructBound, destroy, assign, setRotate, multiply, copyValues, invert, writeBack, adjust;
    int frameWorld, angleOfVector;
    uint32_t cameraAssignSource; // the object the host camera's matrix was last assigned from
    uint32_t lastDestroyed;      // the object last destroyed
};
extern MatrixRoutineCalls MatrixCalls;

} // namespace sim
