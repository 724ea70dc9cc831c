// The host's matrix routines. They work in single precision, as the host does.
#include "sim/world/matrix.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sim/host/image.h"
#include "sim/host/map.h"

// The convention has to match the host's call sites: with thiscall the object comes in ECX and the
// routine pops the other arguments, with cdecl the caller pops them all. The wrong one would
// unbalance the host's stack.
#define SIM_CDECL __attribute__((cdecl))
#define SIM_THISCALL __attribute__((thiscall))

namespace sim {

MatrixRoutineCalls MatrixCalls;

namespace {

constexpr uint32_t kCameraMatrix = 4; // the host camera's matrix object

constexpr Ed kConstructBound = {0x4B8D90, 0x4B8E80};
constexpr Ed kDestroy = {0x4B8DB0, 0x4B8EA0};
constexpr Ed kAssign = {0x4B8F40, 0x4B9030};
constexpr Ed kSetRotate = {0x4B93A0, 0x4B9490};
constexpr Ed kMultiply = {0x4B9D60, 0x4B9E50};
constexpr Ed kCopyValues = {0x4B8D70, 0x4B8E60};
constexpr Ed kInvert = {0x4B9BF0, 0x4B9CE0};
constexpr Ed kWriteBack = {0x4B8EC0, 0x4B8FB0};
constexpr Ed kAdjust = {0x4B9070, 0x4B9160};
constexpr Ed kFrameWorldMatrix = {0x4ED060, 0x4ED110};
constexpr Ed kAngleOfVector = {0x48CC30, 0x48CD30};

// Column c of the rotation: right, forward or up row.
float* Row(Matrix64& m, int r) {
    // Any index other than 0 and 1 gives up, so callers keep r within 0 to 2; the position is not
    // reachable this way.
    return r == 0 ? m.right : r == 1 ? m.forward : m.up;
}
const float* Row(const Matrix64& m, int r) {
    return r == 0 ? m.right : r == 1 ? m.forward : m.up;
}

// The rotation of a applied to a vector.
void Rotate(const Matrix64& a, const float* v, float* out) {
    // The position of a plays no part. out must not overlap v, because out[0] is written before
    // v[0] is read for the next component.
    for (int c = 0; c < 3; ++c)
        out[c] = a.right[c] * v[0] + a.forward[c] * v[1] + a.up[c] * v[2];
}

// Construction bound to a frame matrix: the object works on a copy and writes it back on request.
SIM_THISCALL void ConstructBound(HostMatrixObject* self, Matrix64* frameMatrix, bool owns) {
    ++MatrixCalls.constructBound;
    // Clearing first means that a null frameMatrix leaves an all-zero matrix, not the identity.
    std::memset(self, 0, sizeof *self);
    if (frameMatrix != nullptr) self->m = *frameMatrix;
    self->bound = Addr(frameMatrix);
    self->ownsBound = owns ? 1 : 0;
}

// Destruction: an owned frame matrix would be released; the simulator never hands one out, so an
// object claiming to own one is a fault of the caller.
SIM_THISCALL void Destroy(HostMatrixObject* self) {
    ++MatrixCalls.destroy;
    MatrixCalls.lastDestroyed = Addr(self);
    if (self->ownsBound != 0 && self->bound != 0) std::abort();
    // With the bound address gone, a later WriteBack on this object does nothing.
    self->bound = 0;
}

// Assignment copies the 64 bytes of values; a bound object passes them on to its frame matrix at once.
SIM_THISCALL HostMatrixObject* Assign(HostMatrixObject* self, const HostMatrixObject* source) {
    ++MatrixCalls.assign;
    if (Addr(self) == map::kCamera + kCameraMatrix) MatrixCalls.cameraAssignSource = Addr(source);
    self->m = source->m;
    if (self->bound != 0) *At<Matrix64>(self->bound) = self->m;
    return self;
}

SIM_THISCALL void SetRotate(HostMatrixObject* self, float x, float y, float z) {
    ++MatrixCalls.setRotate;
    const Matrix64 r = Rotation(x, y, z);
    // Copying 12 bytes for each row leaves the word after it as it was; assigning the whole
    // Matrix64 would clear those words.
    std::memcpy(self->m.right, r.right, 12);
    std::memcpy(self->m.forward, r.forward, 12);
    std::memcpy(self->m.up, r.up, 12);
    std::memset(self->m.position, 0, 12);
}

// The product is constructed into the caller's storage, unbound.
SIM_CDECL HostMatrixObject* Multiply(HostMatrixObject* result, const HostMatrixObject* a,
                                     const HostMatrixObject* b) {
    ++MatrixCalls.multiply;
    // The product is finished in a local before result is cleared, so result may be the same
    // object as a or b.
    const Matrix64 p = Product(a->m, b->m);
    std::memset(result, 0, sizeof *result);
    result->m = p;
    return result;
}

// Constructs an unbound object holding a copy of 64 bytes of values.
SIM_THISCALL void CopyValues(HostMatrixObject* self, const Matrix64* values) {
    ++MatrixCalls.copyValues;
    // values must lie outside self, which is cleared before values is read. The object ends up
    // unbound.
    std::memset(self, 0, sizeof *self);
    self->m = *values;
}

SIM_CDECL HostMatrixObject* Invert(HostMatrixObject* result, const HostMatrixObject* m) {
    ++MatrixCalls.invert;
    const Matrix64 inverse = RigidInverse(m->m);
    std::memset(result, 0, sizeof *result);
    result->m = inverse;
    return result;
}

SIM_THISCALL void WriteBack(HostMatrixObject* self) {
    ++MatrixCalls.writeBack;
    if (self->bound != 0) *At<Matrix64>(self->bound) = self->m;
}

SIM_THISCALL void Adjust(HostMatrixObject* self) {
    ++MatrixCalls.adjust;
    self->m = OrientationReset(self->m);
}

SIM_CDECL Matrix64* FrameWorldMatrix(uint32_t frame, Matrix64* buffer) {
    ++MatrixCalls.frameWorld;
    *buffer = FrameWorld(frame);
    return buffer;
}

SIM_CDECL float AngleOfVectorRoutine(float x, float y) {
    ++MatrixCalls.angleOfVector;
    return AngleOfVector(x, y);
}

void LayMatrixRoutines() {
    MatrixCalls = {};
    PlaceRoutine(kConstructBound(), reinterpret_cast<const void*>(&ConstructBound),
                 "matrix bound construction");
    PlaceRoutine(kDestroy(), reinterpret_cast<const void*>(&Destroy), "matrix destruction");
    PlaceRoutine(kAssign(), reinterpret_cast<const void*>(&Assign), "matrix assignment");
    PlaceRoutine(kSetRotate(), reinterpret_cast<const void*>(&SetRotate), "matrix rotation");
    PlaceRoutine(kMultiply(), reinterpret_cast<const void*>(&Multiply), "matrix product");
    PlaceRoutine(kCopyValues(), reinterpret_cast<const void*>(&CopyValues), "matrix copy");
    PlaceRoutine(kInvert(), reinterpret_cast<const void*>(&Invert), "matrix inverse");
    PlaceRoutine(kWriteBack(), reinterpret_cast<const void*>(&WriteBack), "matrix write-back");
    PlaceRoutine(kAdjust(), reinterpret_cast<const void*>(&Adjust), "matrix adjust");
    PlaceRoutine(kFrameWorldMatrix(), reinterpret_cast<const void*>(&FrameWorldMatrix), "frame world matrix");
    PlaceRoutine(kAngleOfVector(), reinterpret_cast<const void*>(&AngleOfVectorRoutine), "angle of vector");
}

SIM_LAYER(6, LayMatrixRoutines);

} // namespace

Matrix64 Rotation(float x, float y, float z) {
    const double cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y);
    const double cz = std::cos(z), sz = std::sin(z);
    // Rows right, forward, up of Rz * Rx * Ry: the images of the unit axes.
    const double m[3][3] = {
        {cz * cy - sz * sx * sy, cz * sx * sy + sz * cy, -cx * sy},
        {-sz * cx, cz * cx, sx},
        {sz * sx * cy + cz * sy, sz * sy - cz * sx * cy, cx * cy},
    };
    Matrix64 r{};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            Row(r, row)[c] = static_cast<float>(m[row][c]);
    return r;
}

Matrix64 Translation(float x, float y, float z) {
    // Zero angles give the identity rows, so only the position is left to fill in.
    Matrix64 t = Rotation(0, 0, 0);
    t.position[0] = x, t.position[1] = y, t.position[2] = z;
    return t;
}

// The axes of b are only turned by a, while its position is turned and then moved by a's position.
// With a turned a quarter about z and standing at (10, 0, 0), a b at (1, 0, 0) turns to (0, 1, 0)
// and lands at (10, 1, 0). The order of the operands matters.
Matrix64 Product(const Matrix64& a, const Matrix64& b) {
    Matrix64 p{};
    for (int r = 0; r < 3; ++r)
        Rotate(a, Row(b, r), Row(p, r));
    Rotate(a, b.position, p.position);
    for (int c = 0; c < 3; ++c)
        p.position[c] += a.position[c];
    return p;
}

Matrix64 RigidInverse(const Matrix64& m) {
    Matrix64 r{};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            Row(r, row)[c] = Row(m, c)[row];
    float p[3];
    Rotate(r, m.position, p);
    for (int c = 0; c < 3; ++c)
        r.position[c] = -p[c];
    return r;
}

Matrix64 OrientationReset(const Matrix64& m) {
    Matrix64 r = m;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            Row(r, row)[c] = row == c ? 1.0f : 0.0f;
    return r;
}

float AngleOfVector(float x, float y) {
    constexpr float kQuarter = 1.57079637f, kHalf = 3.14159274f, kThreeQuarters = 4.71238899f,
                    kWhole = 6.28318548f;
    if (x == 0.0f && y == 0.0f) return 0.0f;
    const float ax = std::fabs(x), ay = std::fabs(y);
    // The arctangent of the smaller coordinate over the larger, so the ratio is at most 1.
    const bool flat = ay <= ax;
    const float a = static_cast<float>(std::atan(static_cast<double>(flat ? ay / ax : ax / ay)));
    if (x > 0.0f) {
        if (y > 0.0f) return flat ? a : kQuarter - a;
        return flat ? kWhole - a : kThreeQuarters + a; // y = 0 gives the whole turn
    }
    if (y > 0.0f) return flat ? kHalf - a : kQuarter + a;
    return flat ? kHalf + a : kThreeQuarters - a;
}

// The reference points into host memory, so writing through it moves the frame itself. frame must
// not be 0.
Matrix64& FrameLocal(uint32_t frame) {
    return *At<Matrix64>(frame + kFrameLocal);
}

Matrix64 FrameWorld(uint32_t frame) {
    // Each parent is multiplied in from the left, from the nearest to the root. Unrotated frames
    // at x = 1, 10 and 100, from child to root, give 11 and then 111. The walk stops at a parent
    // of 0, so the links must not form a loop.
    Matrix64 world = FrameLocal(frame);
    for (uint32_t p = GetU32(frame + kFrameParent); p != 0; p = GetU32(p + kFrameParent))
        world = Product(FrameLocal(p), world);
    return world;
}

} // namespace sim
