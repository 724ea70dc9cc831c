// Small vector maths of the demo's renderer and world.
#pragma once

#include <cmath>

namespace demo {

struct Vec3 {
    float x, y, z;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator-(Vec3 a) {
    return {-a.x, -a.y, -a.z};
}
inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}
inline Vec3 Normalised(Vec3 a) {
    const float l = Length(a);
    return l > 0 ? a * (1.0f / l) : a;
}

// A placement: a point p in local coordinates goes to origin + p.x * right + p.y * forward + p.z * up
// (the host's matrix convention).
struct Frame {
    Vec3 right{1, 0, 0}, forward{0, 1, 0}, up{0, 0, 1}, origin{0, 0, 0};
    [[nodiscard]] Vec3 Apply(Vec3 p) const { return origin + right * p.x + forward * p.y + up * p.z; }
};

// A frame turned by `headingRadians` about +Z (0 faces +Y, positive turns left), at `origin`.
inline Frame HeadingFrame(float headingRadians, Vec3 origin) {
    const float s = std::sin(headingRadians), c = std::cos(headingRadians);
    Frame f;
    f.right = {c, s, 0};
    f.forward = {-s, c, 0};
    f.up = {0, 0, 1};
    f.origin = origin;
    return f;
}

} // namespace demo
