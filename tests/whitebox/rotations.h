// Rotations worked out in double with the textbook formulas, apart from the plug-in's own
// conversions, so that a test's expected bones do not come from the code under test: a unit
// quaternion (x, y, z, w) turns the x, y and z axes into a frame's right, forward and up rows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace rotations {

struct Quat {
    double x, y, z, w;
};

struct Rows {
    double right[3], forward[3], up[3];
};

// The images of the three axes: the columns of the textbook rotation matrix of q.
inline Rows RowsOf(const Quat& q) {
    const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    const double x = q.x / n, y = q.y / n, z = q.z / n, w = q.w / n;
    return {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
            {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
            {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}};
}

// The unit quaternion of the rotation whose rows are given, from the largest of its four components.
inline Quat QuatOf(const float* right, const float* forward, const float* up) {
    const double m[3][3] = {{right[0], forward[0], up[0]}, // m[i][j]: component i of axis j's image
                            {right[1], forward[1], up[1]},
                            {right[2], forward[2], up[2]}};
    const double w4 = 1 + m[0][0] + m[1][1] + m[2][2], x4 = 1 + m[0][0] - m[1][1] - m[2][2],
                 y4 = 1 - m[0][0] + m[1][1] - m[2][2], z4 = 1 - m[0][0] - m[1][1] + m[2][2];
    const double largest = std::max({w4, x4, y4, z4});
    const double s = std::sqrt(largest) * 2; // four times the largest component
    if (largest == w4)
        return {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, s / 4};
    if (largest == x4)
        return {s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
    if (largest == y4)
        return {(m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
    return {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[1][0] - m[0][1]) / s};
}

// Spherical interpolation from a to b by t, the short way round.
inline Quat Slerp(const Quat& a, Quat b, double t) {
    double dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    const double angle = std::acos(std::min(1.0, dot));
    if (angle < 1e-9) return a;
    const double s0 = std::sin((1 - t) * angle) / std::sin(angle), s1 = std::sin(t * angle) / std::sin(angle);
    return {s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w};
}

// A frame matrix (right, forward and up rows of three floats, each followed by a word) against rows.
template <typename Matrix> void ExpectRows(const Matrix& m, const Rows& want, double tolerance) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(m.right[c], want.right[c], tolerance) << "right component " << c;
        EXPECT_NEAR(m.forward[c], want.forward[c], tolerance) << "forward component " << c;
        EXPECT_NEAR(m.up[c], want.up[c], tolerance) << "up component " << c;
    }
}

// The game's two look-back poses, entry r-1 for animation-frame record r, as written down for it.
constexpr Quat kLookBackRight[8] = {
    {-0.317147017, -0.0610508472, 0.0633026734, 0.944289863},
    {-0.0829485059, -0.0117148561, 0.0615561604, 0.994581878},
    {0.171285033, 0.0276258029, 0.942813873, 0.284605443},
    {0.000540584326, 0.000332146883, -0.445575893, 0.895243943},
    {-0.801299393, -0.180778503, 0.0468476191, 0.568369329},
    {0.219775826, 0.468454868, -0.658487499, 0.546482563},
    {0.0357755274, 0.0569438711, -0.59349376, 0.802024126},
    {0.728918672, 0.217714712, 0.119232722, 0.638013721},
};
constexpr Quat kLookBackLeft[8] = {
    {0.332875311, 0.0685573965, 0.0656362176, 0.938182175},
    {0.0650561452, 0.006044582, 0.0626121312, 0.995897055},
    {-0.16063109, -0.415572435, -0.590200365, 0.673172235},
    {-0.0456830896, -0.0427368619, -0.609731555, 0.790135503},
    {-0.828906834, 0.0160678662, -0.105778746, 0.549059689},
    {-0.18965809, 0.00322297146, 0.942823529, 0.27404967},
    {0.000420868426, -0.00181299471, -0.42817691, 0.90369302},
    {0.798895538, 0.116916694, -0.037935406, 0.58877635},
};

} // namespace rotations
