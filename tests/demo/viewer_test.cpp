// The demo's picture of a frame, as the host makes it with the plug-in loaded: the world drawn from
// the host camera into the host's framebuffer, and the settings window drawn over it by the plug-in.
#include <gtest/gtest.h>

#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/host/frame.h"
#include "sim/world/input.h"
#include "sim/host/map.h"
#include "sim/draw/render.h"
#include "sim/host/session.h"
#include "sim/world/weapons.h"
#include "sim/host/winapi.h"
#include "sim/programs/demo/canvas.h"
#include "sim/programs/demo/host_side.h"
#include "sim/programs/demo/render3d.h"
#include "sim/programs/demo/scene.h"
#include "sim/programs/demo/viewer.h"
#include "tests/blackbox/scratch_dir.h"

namespace {

using demo::Canvas;

bool Dark(sim::Rgba c) {
    return c.r < 30 && c.g < 30 && c.b < 30;
}
bool Skin(sim::Rgba c) {
    return c.r > c.b + 40 && c.g > c.b;
}
bool Sky(sim::Rgba c) {
    return c.b > c.r + 40 && c.b > 150;
}

TEST(Viewer, DrawsTheWorldFromTheHostCameraAndTheWindowOverIt) {
    ScratchDir dir;
    sim::Session session(sim::kEdition10);
    ASSERT_TRUE(session.Loaded()) << session.Error();
    sim::ReadyGraphics();
    demo::SetUpWorld();
    demo::DrawWorldEachFrame(true);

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
    sim::SetKeyHeld(18, true);
    sim::SetKeyHeld(66, true);
    sim::RunFrame(40);
    sim::ReleaseAllKeys();
    EXPECT_TRUE(Dark(sim::PixelAt(100, 300))) << "the window's panel";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sim::PixelAt(probes[i][0], probes[i][1]), before[i]) << probes[i][0] << "," << probes[i][1];

    demo::DrawWorldEachFrame(false);
    sim::ShutDownHost();
}

// From the driver's seat in first-person mode the car is around the view: dashboard and wheel below
// the middle, the roof's lining at the top, the road ahead through the open windscreen.
TEST(Viewer, FromTheDriversSeatTheCarFramesTheRoadAhead) {
    ScratchDir dir;
    sim::Session session(sim::kEdition10);
    ASSERT_TRUE(session.Loaded()) << session.Error();
    sim::ReadyGraphics();
    demo::SetUpWorld();
    demo::DrawWorldEachFrame(true);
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
    demo::DrawWorldEachFrame(false);
    sim::ShutDownHost();
}

// The lamp glows go through the plug-in's projection: they sit where the renderer draws the lamp,
// and when aiming narrows the view from 100 to 70 degrees they grow by 100 / 70.
TEST(Viewer, LampGlowsSitOnTheirLampsAndGrowAsTheViewNarrows) {
    ScratchDir dir;
    sim::Session session(sim::kEdition10);
    ASSERT_TRUE(session.Loaded()) << session.Error();
    sim::ReadyGraphics();
    demo::SetUpWorld();
    demo::DrawWorldEachFrame(true);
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
    demo::DrawWorldEachFrame(false);
    sim::ShutDownHost();
}

} // namespace
