// The demo's renderer: where the horizon and a box land on screen for a given camera, what hides
// what, and the view it takes from the host camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kit/host_call.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/sites.h"
#include "sim/programs/demo/canvas.h"
#include "sim/programs/demo/host_side.h"
#include "sim/programs/demo/render3d.h"
#include "sim/programs/demo/viewer.h"

namespace {

using demo::Canvas;
using demo::Rgba;
using demo::Vec3;
using demo::View;

constexpr int kW = 320, kH = 224;

bool IsSky(Rgba c) {
    return c.b > c.g + 8 && c.b > c.r + 8;
}

// The first row from the top whose middle pixel is not sky.
int HorizonRow(const Canvas& c) {
    for (int y = 0; y < c.Height(); ++y)
        if (!IsSky(c.At(c.Width() / 2, y))) return y;
    return c.Height();
}

View Pitched(float pitchDegrees, float fov) {
    const float p = pitchDegrees * 0.017453292f;
    const Vec3 forward{0, std::cos(p), std::sin(p)};
    const Vec3 up{0, -std::sin(p), std::cos(p)};
    return {{0, 0, 1.7f}, {1, 0, 0}, forward, up, fov};
}

struct HorizonCase {
    float pitch, fov;
};

class Horizon : public ::testing::TestWithParam<HorizonCase> {};

// The horizon of an endless flat ground lies where the view's rays run level: at the middle row
// for a level camera, focal length times tan(pitch) lower for a camera pitched up.
TEST_P(Horizon, LiesWhereLevelRaysMeetTheScreen) {
    const HorizonCase k = GetParam();
    Canvas c(kW, kH);
    demo::Renderer r;
    r.Begin(c, Pitched(k.pitch, k.fov), 0.0f);
    const float focal = (kW / 2.0f) / std::tan(k.fov * 0.5f * 0.017453292f);
    const float expected = kH / 2.0f + focal * std::tan(k.pitch * 0.017453292f);
    EXPECT_NEAR(HorizonRow(c), expected, 1.5f) << "pitch " << k.pitch << " fov " << k.fov;
}

INSTANTIATE_TEST_SUITE_P(Cameras, Horizon,
                         ::testing::Values(HorizonCase{0, 70}, HorizonCase{0, 100}, HorizonCase{10, 70},
                                           HorizonCase{-12, 100}, HorizonCase{20, 120}));

// A rolled camera tilts the horizon: with the camera's right side raised, the horizon runs lower
// on the right of the picture, by tan(roll) per pixel across.
TEST(Horizon, TiltsWithTheCameraRoll) {
    const float roll = 10 * 0.017453292f;
    const View v{{0, 0, 1.7f},
                 {std::cos(roll), 0, std::sin(roll)},
                 {0, 1, 0},
                 {-std::sin(roll), 0, std::cos(roll)},
                 90};
    Canvas c(kW, kH);
    demo::Renderer r;
    r.Begin(c, v, 0.0f);
    auto rowAt = [&](int x) {
        for (int y = 0; y < kH; ++y)
            if (!IsSky(c.At(x, y))) return y;
        return kH;
    };
    const int left = rowAt(20), right = rowAt(kW - 20);
    EXPECT_NEAR(right - left, (kW - 40) * std::tan(roll), 2.0f);
}

TEST(Boxes, CoverWhatThePinholeProjectionGivesAndHideWhatIsBehind) {
    Canvas c(kW, kH);
    demo::Renderer r;
    const View v{{0, 0, 1.0f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 90}; // focal = kW / 2
    r.Begin(c, v, -100.0f);
    const Rgba red{200, 0, 0, 255}, green{0, 200, 0, 255};
    // A 2 m wide, 2 m high box whose front face is 10 m away and centred on the view.
    r.Box({}, {-1.0f, 10.0f, 0.0f}, {1.0f, 11.0f, 2.0f}, red);
    // A bigger box behind it, drawn later: only its rim may show.
    r.Box({}, {-3.0f, 20.0f, -2.0f}, {3.0f, 21.0f, 4.0f}, green);
    const float focal = kW / 2.0f;
    const int halfWidth = static_cast<int>(1.0f / 10.0f * focal); // 16 pixels
    auto isRed = [&](int x, int y) {
        const Rgba p = c.At(x, y);
        return p.r > 80 && p.g < 60;
    };
    auto isGreen = [&](int x, int y) {
        const Rgba p = c.At(x, y);
        return p.g > 80 && p.r < 60;
    };
    const int cx = kW / 2, cy = kH / 2;
    EXPECT_TRUE(isRed(cx, cy));
    EXPECT_TRUE(isRed(cx + halfWidth - 2, cy));
    EXPECT_FALSE(isRed(cx + halfWidth + 2, cy));
    EXPECT_TRUE(isRed(cx - halfWidth + 2, cy));
    EXPECT_TRUE(isGreen(cx + halfWidth + 4, cy));
    EXPECT_NEAR(c.Depth()[static_cast<size_t>(cy) * kW + cx], 10.0f, 0.01f);
}

TEST(Boxes, CrossingTheNearPlaneAreClippedNotDropped) {
    // A wall right beside the camera that reaches behind it (a car pillar at the driver's ear).
    Canvas c(kW, kH);
    demo::Renderer r;
    const View v{{0, 0, 1.0f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 90};
    r.Begin(c, v, -100.0f);
    r.Box({}, {-0.5f, -1.0f, 0.0f}, {-0.4f, 2.0f, 2.0f}, {200, 0, 0, 255});
    EXPECT_GT(c.At(5, kH / 2).r, 80) << "the wall's near part fills the left edge";
    EXPECT_TRUE(IsSky(c.At(kW - 5, 5)));
}

// The view comes from the host camera as it stands: the host keeps the matrix's right row negated,
// and the field of view is what the host's field-of-view routine last received.
TEST(HostView, IsTheHostCameraWithItsRightRowNegatedAndTheHostFieldOfView) {
    sim::LayHostImage(sim::kEdition10);
    demo::WriteMatrix(sim::map::kCamera + 4, {{-0.6f, 0.8f, 0}, {-0.8f, -0.6f, 0}, {0, 0, 1}, {3, 4, 5}});
    vt::CallCdecl<float>(sim::Pieces.fov[1], 87.5f);
    const View v = demo::HostView();
    EXPECT_FLOAT_EQ(v.right.x, 0.6f);
    EXPECT_FLOAT_EQ(v.right.y, -0.8f);
    EXPECT_FLOAT_EQ(v.forward.x, -0.8f);
    EXPECT_FLOAT_EQ(v.position.z, 5.0f);
    EXPECT_FLOAT_EQ(v.fovDegrees, 87.5f);
}

// The view matrix the host projects sprites with puts every point where the renderer draws it.
TEST(HostView, ViewMatrixProjectsLikeTheRenderer) {
    const float yaw = 0.7f, pitch = -0.2f;
    const Vec3 forward{-std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch)};
    const Vec3 right = demo::Normalised(demo::Cross(forward, {0, 0, 1}));
    const View v{{2, -3, 1.7f}, right, forward, demo::Cross(right, forward), 100};
    Canvas c(kW, kH);
    demo::Renderer r;
    r.Begin(c, v, 0.0f);
    const demo::Frame m = demo::ViewMatrixFor(v, kW, kH);
    for (const Vec3 p : {Vec3{0, 5, 2}, Vec3{-4, 3, 0}, Vec3{-10, 8, 6}, Vec3{1, 20, -1}}) {
        float x, y, depth;
        ASSERT_TRUE(r.Project(p, x, y, depth));
        const Vec3 q = m.Apply(p);
        EXPECT_NEAR(q.z, depth, 1e-4f);
        EXPECT_NEAR(kW * q.x / q.z, x, 1e-3f);
        EXPECT_NEAR(kH * q.y / q.z, y, 1e-3f);
    }
}

} // namespace
