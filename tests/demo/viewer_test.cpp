// The demo's picture of a frame, as the host makes it with the plug-in loaded: the world drawn from
// the host camera into the host's framebuffer, and the settings window drawn over it by the plug-in.
#include <gtest/gtest.h>

#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/map.h"
#include "sim/host/plugin_chord.h"
#include "sim/host/session.h"
#include "sim/host/winapi.h"
#include "sim/programs/demo/canvas.h"
#include "sim/programs/demo/host_side.h"
#include "sim/programs/demo/render3d.h"
#include "sim/programs/demo/scene.h"
#include "sim/programs/demo/viewer.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/input.h"
#include "sim/world/weapons.h"
#include "tests/blackbox/scratch_dir.h"

namespace {

using demo::Canvas;

// A host with the plug-in loaded and the demo's world laid, drawn every frame.
class Viewer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(session_.Loaded()) << session_.Error();
        sim::ReadyGraphics();
        demo::SetUpWorld();
        demo::DrawWorldEachFrame(true);
    }
    void TearDown() override {
        demo::DrawWorldEachFrame(false);
        sim::ShutDownHost();
    }
    ScratchDir dir_; // first: the plug-in's settings file lands there
    sim::Session session_{sim::kEdition10};
};

bool Dark(sim::Rgba c) {
    return c.r < 30 && c.g < 30 && c.b < 30;
}
bool Skin(sim::Rgba c) {
    return c.r > c.b + 40 && c.g > c.b;
}
bool Sky(sim::Rgba c) {
    return c.b > c.r + 40 && c.b > 150;
}

TEST_F(Viewer, DrawsTheWorldFromTheHostCameraAndTheWindowOverIt) {
    // The host's own camera looks at the player's head from behind: the head is in the middle.
    sim::RunFrame(40);
    const int w = sim::FramebufferWidth(), h = sim::FramebufferHeight();
    ASSERT_EQ(w, 640);
    EXPECT_TRUE(Skin(sim::PixelAt(w / 2, h / 2))) << "the player's head";
    EXPECT_TRUE(Sky(sim::PixelAt(w / 2, 5)));
    EXPECT_FALSE(Dark(sim::PixelAt(100, 300)));
    // Places the window leaves free (not the panel, the badge or the cursor in the middle).
    const int probes[][2] = {{w / 2, 5}, {w / 2, h / 2 + 60}, {260, 120}, {600, 100}, {400, 420}};
    sim::Rgba before[5];
    for (int i = 0; i < 5; ++i)
        before[i] = sim::PixelAt(probes[i][0], probes[i][1]);

    // Alt+B: the plug-in draws its side panel over the world; the rest of the world stays.
    sim::HoldChord(true);
    sim::RunFrame(40);
    sim::ReleaseAllKeys();
    EXPECT_TRUE(Dark(sim::PixelAt(100, 300))) << "the window's panel";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sim::PixelAt(probes[i][0], probes[i][1]), before[i]) << probes[i][0] << "," << probes[i][1];
}

// The player's shirt as the renderer shades it (the sky is bluer still, but far lighter).
bool Shirt(sim::Rgba c) {
    return c.b > c.r + 40 && c.b > c.g + 25 && c.r < 110;
}

int ShirtPixels() {
    int n = 0;
    for (int y = 0; y < sim::FramebufferHeight(); ++y)
        for (int x = 0; x < sim::FramebufferWidth(); ++x)
            n += Shirt(sim::PixelAt(x, y));
    return n;
}

float CameraToPlayer() {
    const uint32_t at = sim::map::kCamera + sim::cam::kPosition;
    const demo::Vec3 camera{sim::GetF32(at), sim::GetF32(at + 4), sim::GetF32(at + 8)};
    return demo::Length(camera - demo::ReadMatrix(sim::World.player + demo::kObjectMatrix).origin);
}

// The host's own camera follows its zoom: zoomed out it glides away from the player, who is drawn
// smaller, and zoomed in again it glides back; first-person mode stays off all the while.
TEST_F(Viewer, TheHostCameraGlidesOutAndBackInWithTheZoom) {
    sim::RunFrame(40);
    const float start = CameraToPlayer();
    const int startSize = ShirtPixels();
    ASSERT_GT(startSize, 500) << "the player's shirt is in the picture";

    struct Leg {
        float zoom;
        bool away;
    };
    for (const Leg leg : {Leg{4.0f, true}, Leg{2.0f, false}}) {
        sim::CameraNext.zoom = leg.zoom;
        sim::RunFrame(40); // the host takes the new zoom in its camera processing
        for (int i = 0; i < 8; ++i) {
            const float before = CameraToPlayer();
            sim::RunFrame(40);
            if (leg.away)
                EXPECT_GT(CameraToPlayer(), before) << "zoom " << leg.zoom << ", frame " << i;
            else
                EXPECT_LT(CameraToPlayer(), before) << "zoom " << leg.zoom << ", frame " << i;
            EXPECT_NE(sim::GetU8(sim::map::kCameraSkipSite), 0xE9) << "first-person mode is off";
        }
        if (leg.away) {
            EXPECT_GT(CameraToPlayer(), start * 1.4f);
            EXPECT_LT(ShirtPixels(), startSize * 3 / 5) << "the player is drawn smaller";
        } else {
            EXPECT_NEAR(CameraToPlayer(), start, 0.2f);
            EXPECT_GT(ShirtPixels(), startSize * 4 / 5) << "and as large as before";
        }
    }
}

// From the driver's seat in first-person mode the car is around the view: dashboard and wheel below
// the middle, the roof's lining at the top, the road ahead through the open windscreen.
TEST_F(Viewer, FromTheDriversSeatTheCarFramesTheRoadAhead) {
    demo::EnterCar();
    sim::CameraNext.vehicleZoomWord = 0; // the vehicle camera's first setting: first-person mode
    sim::RunFrame(40);
    sim::RunFrame(40);
    ASSERT_EQ(sim::GetU8(sim::map::kCameraSkipSite), 0xE9) << "first-person mode is on";
    const int w = sim::FramebufferWidth(), h = sim::FramebufferHeight();
    const sim::Rgba below = sim::PixelAt(w / 2, h - 30), top = sim::PixelAt(w / 2, 3);
    const sim::Rgba ahead = sim::PixelAt(w / 2, h / 2 - 40);
    EXPECT_TRUE(Dark(below) || below.r > below.g + 60) << "dashboard, wheel or paint below";
    EXPECT_FALSE(Sky(top)) << "the roof above";
    EXPECT_TRUE(Sky(ahead)) << "the sky over the road ahead";
}

// The lamp glows go through the plug-in's projection: they sit where the renderer draws the lamp,
// and when aiming narrows the view from 100 to 70 degrees they grow by 100 / 70.
TEST_F(Viewer, LampGlowsSitOnTheirLampsAndGrowAsTheViewNarrows) {
    sim::CameraNext.zoom = 4.0f;
    sim::RunFrame(40);
    sim::CameraNext.zoom = 1.0f;
    for (int i = 0; i < 4; ++i)
        sim::RunFrame(40);
    ASSERT_FLOAT_EQ(demo::HostFieldOfView(), 100.0f);
    const std::vector<demo::DrawnGlow> wide = demo::LastGlows();

    sim::SetWeapon(sim::World.player, 5, 5);
    sim::Pad.aim = true;
    for (int i = 0; i < 10; ++i)
        sim::RunFrame(40);
    ASSERT_FLOAT_EQ(demo::HostFieldOfView(), 70.0f);
    const std::vector<demo::DrawnGlow> narrow = demo::LastGlows();

    Canvas c(sim::FramebufferWidth(), sim::FramebufferHeight());
    demo::Renderer r;
    r.Begin(c, demo::HostView(), 0.0f);
    int compared = 0;
    for (size_t i = 0; i < narrow.size(); ++i) {
        if (wide[i].radius <= 0 || narrow[i].radius <= 0) continue;
        float x, y, depth;
        ASSERT_TRUE(r.Project(demo::LampHeads()[i], x, y, depth));
        EXPECT_NEAR(narrow[i].x, x, 0.01f) << "lamp " << i;
        EXPECT_NEAR(narrow[i].y, y, 0.01f) << "lamp " << i;
        EXPECT_NEAR(narrow[i].radius / wide[i].radius, 100.0f / 70.0f, 1e-3f) << "lamp " << i;
        ++compared;
    }
    EXPECT_GT(compared, 2);
    sim::Pad.aim = false;
}

} // namespace
