// The built-in session as the host lives it (run without drawing the world): each caption speaks of
// one change, the host's camera zooms out and back in before first-person mode comes on, and every
// caption fits in the bar under the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/host_call.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/programs/demo/canvas.h"
#include "sim/programs/demo/host_side.h"
#include "sim/programs/demo/run.h"
#include "sim/programs/demo/scenario.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "tests/blackbox/scratch_dir.h"

namespace {

// What the host sees after one frame of the session.
struct Row {
    unsigned frame;
    std::string caption;
    bool firstPerson; // the plug-in's camera skip jump is in the host's code
    bool inVehicle;
    bool windowDrawn; // the plug-in asked the host to draw
    bool lineDrawn;   // the plug-in printed a text with the window closed: the line on why the mode is off
    float fov;        // what the host's field-of-view routine received last
    float cameraToPlayer;
};

std::vector<Row> RunBuiltInSession() {
    ScratchDir dir;
    sim::WriteTestAnimationFile();
    sim::Session session(sim::kEdition10);
    EXPECT_TRUE(session.Loaded()) << session.Error();
    vt::CallCdecl<void>(sim::Pieces.animSetup);
    demo::SetUpWorld();
    sim::ReadyGraphics();
    demo::Scenario scenario;
    std::string error;
    EXPECT_TRUE(demo::ParseScenario(demo::BuiltInScenario(), scenario, error)) << error;
    std::vector<Row> rows;
    demo::ScenarioHooks hooks;
    hooks.frame = [&](uint32_t stepMs) {
        sim::RunFrame(stepMs);
        const uint32_t at = sim::map::kCamera + sim::cam::kPosition;
        const demo::Vec3 camera{sim::GetF32(at), sim::GetF32(at + 4), sim::GetF32(at + 8)};
        const demo::Frame player = demo::ReadMatrix(sim::World.player + demo::kObjectMatrix);
        rows.push_back({sim::Frames.frame - 1, demo::CurrentCaption(),
                        sim::GetU8(sim::map::kCameraSkipSite) == 0xE9, demo::PlayerInCar(),
                        !sim::Render.draws.empty(), sim::Render.draws.empty() && !sim::Render.printed.empty(),
                        demo::HostFieldOfView(), demo::Length(camera - player.origin)});
    };
    demo::RunScenario(scenario, hooks);
    sim::DestroyGroupTable(); // the host's shutdown: its group table first
    sim::ShutDownHost();
    return rows;
}

class BuiltInSession : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { rows_ = RunBuiltInSession(); }
    static void TearDownTestSuite() { rows_.clear(); }
    static std::vector<Row> rows_;
};
std::vector<Row> BuiltInSession::rows_;

// Under one caption the mode, the vehicle and the window change at most once between them, and
// the field of view moves one way only: a caption that covered a change and its undoing (a field of
// view set and set back, aiming and letting go) would speak of only one of them.
TEST_F(BuiltInSession, EachCaptionCoversOneChange) {
    ASSERT_GT(rows_.size(), 500u);
    size_t begin = 0;
    int captions = 0;
    while (begin < rows_.size()) {
        size_t end = begin;
        while (end < rows_.size() && rows_[end].caption == rows_[begin].caption)
            ++end;
        ++captions;
        int changes = 0;
        bool narrowed = false, widened = false;
        for (size_t i = begin == 0 ? 1 : begin; i < end; ++i) {
            const Row &was = rows_[i - 1], &is = rows_[i];
            changes += was.firstPerson != is.firstPerson || was.inVehicle != is.inVehicle ||
                       was.windowDrawn != is.windowDrawn;
            if (i > begin) {
                narrowed = narrowed || is.fov < was.fov - 0.01f;
                widened = widened || is.fov > was.fov + 0.01f;
            }
        }
        EXPECT_LE(changes, 1) << "frames " << rows_[begin].frame << ".." << rows_[end - 1].frame << ": \""
                              << rows_[begin].caption << "\"";
        EXPECT_FALSE(narrowed && widened) << "frames " << rows_[begin].frame << ".." << rows_[end - 1].frame
                                          << ": \"" << rows_[begin].caption << "\"";
        begin = end;
    }
    EXPECT_GT(captions, 20);
}

// A viewer sees what turns the mode on: the host's camera moves away from the player as the zoom
// goes out, and back towards it as the zoom comes in, before first-person mode takes over.
TEST_F(BuiltInSession, TheHostCameraZoomsOutAndBackInBeforeFirstPersonModeComesOn) {
    size_t on = 0;
    while (on < rows_.size() && !rows_[on].firstPerson)
        ++on;
    ASSERT_GT(on, 2u);
    ASSERT_LT(on, rows_.size());
    size_t farthest = 0;
    for (size_t i = 0; i < on; ++i)
        if (rows_[i].cameraToPlayer > rows_[farthest].cameraToPlayer) farthest = i;
    EXPECT_GT(rows_[farthest].cameraToPlayer, rows_[0].cameraToPlayer + 1.0f) << "out";
    EXPECT_LT(rows_[on - 1].cameraToPlayer, rows_[farthest].cameraToPlayer - 1.0f) << "and back in";
    for (size_t i = farthest + 1; i < on; ++i)
        EXPECT_LT(rows_[i].cameraToPlayer, rows_[i - 1].cameraToPlayer) << "frame " << rows_[i].frame;
}

// The line on why first-person mode stays off is on the screen for the 5 s from the frame the zoom
// asks for the mode with the classic controls, under the caption that speaks of it, and on no other
// frame of the session.
TEST_F(BuiltInSession, TheLineOnTheClassicControlsShowsUnderItsCaptionOnly) {
    const std::string caption = "The mode stays off, and a line at the bottom says why for 5 s";
    size_t first = 0;
    while (first < rows_.size() && rows_[first].caption != caption)
        ++first;
    ASSERT_LT(first, rows_.size());
    int shown = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const bool expected = i >= first && i < first + 5000 / 40;
        EXPECT_EQ(rows_[i].lineDrawn, expected) << "frame " << rows_[i].frame;
        if (expected) {
            EXPECT_EQ(rows_[i].caption, caption) << "frame " << rows_[i].frame;
        }
        shown += rows_[i].lineDrawn;
    }
    EXPECT_EQ(shown, 5000 / 40);
}

// Every caption of the session ends before the right edge of the bar under the picture.
TEST(BuiltInSessionCaptions, FitTheBarUnderThePicture) {
    demo::Scenario scenario;
    std::string error;
    ASSERT_TRUE(demo::ParseScenario(demo::BuiltInScenario(), scenario, error)) << error;
    constexpr int kScreenWidth = 640; // the simulated host's screen
    const demo::Rgba background{24, 26, 30, 255};
    for (const demo::Command& c : scenario.commands) {
        if (c.name != "caption") continue;
        demo::Canvas bar(kScreenWidth, demo::kBarHeight);
        demo::TraceRow row{};
        row.mode = "host", row.view = "none", row.window = "closed", row.caption = c.rest;
        demo::DrawBar(bar, 0, row);
        bool clear = true;
        for (int y = 0; y < bar.Height(); ++y)
            for (int x = bar.Width() - 3; x < bar.Width(); ++x) {
                const demo::Rgba p = bar.At(x, y);
                clear = clear && p.r == background.r && p.g == background.g && p.b == background.b;
            }
        EXPECT_TRUE(clear) << "line " << c.line << ": \"" << c.rest << "\"";
    }
}

} // namespace
