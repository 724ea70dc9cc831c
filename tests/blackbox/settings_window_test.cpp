// The settings window and its pictures in a simulated host with the plug-in loaded as the host's
// loader loads it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "log_lines.h"
#include "scratch_dir.h"
#include "sim/draw/images.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/plugin_chord.h"
#include "sim/host/plugin_imports.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/winapi.h"
#include "sim/world/input.h"

namespace {

// The host's mouse state as the camera stage finds it (what the look control reads), every frame.
sim::MouseInput g_seenByCamera;
void LookAtTheMouse() {
    g_seenByCamera.leftButton = sim::GetU8(sim::MouseStateAddress()) != 0;
    g_seenByCamera.dx = sim::GetF32(sim::MouseStateAddress() + 8);
    g_seenByCamera.dy = sim::GetF32(sim::MouseStateAddress() + 12);
}
SIM_STAGE(Camera, 0, LookAtTheMouse);

class WindowSession : public ::testing::TestWithParam<int> {};

TEST_P(WindowSession, GraphicsReadyMakesTheNineTexturesFromMemoryAndShutdownKeepsTheHostGoing) {
    sim::Session session(GetParam());
    ASSERT_TRUE(session.Loaded()) << session.Error();
    // The input, graphics-ready and shutdown calls of the host now go through the plug-in.
    for (const sim::Ed& site :
         {sim::map::kInputSite, sim::map::kGraphicsReadySite, sim::map::kShutdownSite}) {
        const uint32_t target = site() + 5 + sim::GetU32(site() + 1);
        EXPECT_EQ(sim::GetU8(site()), 0xE8);
        EXPECT_FALSE(target >= 0x400000 && target < 0xA00000) << std::hex << site();
    }
    EXPECT_EQ(sim::GetU8(sim::StreamKindAddress()), 2);
    sim::ReadyGraphics();
    EXPECT_EQ(sim::Routines.graphicsReady.count, 1);
    EXPECT_EQ(sim::Images.streamKinds, std::vector<uint8_t>(18, 3));
    EXPECT_EQ(sim::Images.imagesRead, 18);
    EXPECT_EQ(sim::Images.texturesMade, 9);
    EXPECT_EQ(sim::LiveImages(), 0);
    EXPECT_EQ(sim::GetU8(sim::StreamKindAddress()), 2);
    sim::RunFrame(16);
    sim::ShutDownHost();
    EXPECT_EQ(sim::Routines.shutdown.count, 1);
}

TEST_P(WindowSession, WithTheWindowClosedTheGameKeepsTheMouse) {
    sim::Session session(GetParam());
    ASSERT_TRUE(session.Loaded()) << session.Error();
    sim::ReadyGraphics();
    sim::Mouse = {true, 12.5f, -3.0f};
    for (int f = 0; f < 3; ++f) {
        g_seenByCamera = {};
        sim::RunFrame(16);
        EXPECT_TRUE(g_seenByCamera.leftButton);
        EXPECT_EQ(g_seenByCamera.dx, 12.5f);
        EXPECT_EQ(g_seenByCamera.dy, -3.0f);
    }
    EXPECT_EQ(sim::Routines.readInput.count, 3);
    sim::ShutDownHost();
}

INSTANTIATE_TEST_SUITE_P(BothEditions, WindowSession, ::testing::Values(sim::kEdition10, sim::kEdition11));

using Bytes = std::vector<uint8_t>;
constexpr const char* kFile = "Vantorel.cfg";

Bytes ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
float F32(const Bytes& b, size_t at) {
    float f;
    std::memcpy(&f, &b[at], 4);
    return f;
}
bool Printed(const std::string& text) {
    for (const sim::PrintedText& p : sim::Render.printed)
        if (p.text == text) return true;
    return false;
}

// Out of memory when the graphics are ready: an image whose holder cannot be allocated does not exist
// (neither of its pictures is read), the log says so, and the window is drawn without it, a dark fill
// in its place; the images whose holders were allocated are made as ever.
TEST(WindowOutOfMemory, AnImageWithoutAHolderIsLeftOutAndTheWindowIsDrawnWithoutIt) {
    const struct {
        const char* what;
        int refused; // holders refused, the first first
        int textures;
        const char* line;
    } kCases[] = {
        {"the badge's holder", 1, 8,
         "the settings window is drawn without 1 of its 9 pictures: not enough memory"},
        {"every holder", sim::kEveryAllocation, 0,
         "the settings window is drawn without 9 of its 9 pictures: not enough memory"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        sim::Session session(sim::kEdition11);
        ASSERT_TRUE(session.Loaded()) << session.Error();
        sim::RefuseAllocations(4, c.refused); // a holder is a host sprite: one pointer
        sim::ReadyGraphics();
        sim::RefuseAllocations(0, 0);
        EXPECT_EQ(sim::Images.texturesMade, c.textures);
        EXPECT_EQ(sim::Images.imagesRead, 2 * c.textures);
        EXPECT_TRUE(log_lines::Logged(c.line));

        sim::Mouse = {};
        sim::RunFrame(16);
        sim::HoldChord(true);
        sim::RunFrame(16);
        sim::ReleaseAllKeys();
        EXPECT_TRUE(Printed("first person settings"));
        // The badge's place, 490..639 x 298..447 of the 640 x 448 screen.
        int fills = 0, sprites = 0;
        for (const sim::DrawCall& d : sim::Render.draws)
            if (std::abs(d.left - 490.0f) < 1e-3f && std::abs(d.top - 298.0f) < 1e-3f &&
                std::abs(d.right - 639.0f) < 1e-3f && std::abs(d.bottom - 447.0f) < 1e-3f)
                ++(d.kind == sim::DrawCall::Rect ? fills : sprites);
        EXPECT_EQ(fills, 1);
        EXPECT_EQ(sprites, 0);
        ASSERT_FALSE(sim::Render.draws.empty());
        EXPECT_EQ(sim::Render.draws.back().kind, c.textures > 0 ? sim::DrawCall::Sprite : sim::DrawCall::Rect)
            << "the cursor";
        sim::ShutDownHost();
    }
}

// A host with its graphics ready and the plug-in loaded, in a folder of its own.
class OpenWindow : public ::testing::Test {
  protected:
    ScratchDir dir_;
    sim::Session session_{sim::kEdition11};
    void SetUp() override {
        ASSERT_TRUE(session_.Loaded()) << session_.Error();
        sim::ReadyGraphics();
        sim::Mouse = {};
        sim::RunFrame(16); // the settings file is made
    }
    void TearDown() override {
        sim::ReleaseAllKeys();
        sim::ShutDownHost(); // the plug-in frees what it made for the window
    }
    // The chord held for one frame, with the mouse still, then released.
    static void Toggle() {
        sim::Mouse = {};
        sim::HoldChord(true);
        sim::RunFrame(16);
        sim::ReleaseAllKeys();
    }
    static void Frame(float dx, float dy, bool button) {
        sim::Mouse = {button, dx, dy};
        sim::RunFrame(16);
    }
    // Whether the window drew its cursor (the last sprite of the frame) at a design point; the
    // screen is 640 x 448.
    static bool CursorAt(float x, float y) {
        if (sim::Render.draws.empty()) return false;
        const sim::DrawCall& d = sim::Render.draws.back();
        return std::abs(d.left - x) < 1e-3f && std::abs(d.top - y) < 1e-3f;
    }
};

TEST_F(OpenWindow, AltBOpensItAndTheMouseMovesTheCursorInsteadOfTheGame) {
    EXPECT_FALSE(Printed("first person settings"));
    Toggle();
    EXPECT_TRUE(Printed("first person settings")); // drawn in the frame the chord opened it
    EXPECT_TRUE(CursorAt(310.0f, 214.0f));

    Frame(100.0f, -50.0f, false);
    EXPECT_EQ(g_seenByCamera.dx, 0.0f); // the game and the look control see no mouse
    EXPECT_EQ(g_seenByCamera.dy, 0.0f);
    EXPECT_TRUE(CursorAt(340.0f, 229.0f)); // 0.3 of the movement; a negative vertical one is down

    Toggle(); // closed: the mouse of that frame still went to the window
    EXPECT_FALSE(Printed("first person settings"));
    Frame(7.0f, 3.0f, true);
    EXPECT_EQ(g_seenByCamera.dx, 7.0f); // mouse look gets its input again
    EXPECT_EQ(g_seenByCamera.dy, 3.0f);
    EXPECT_TRUE(g_seenByCamera.leftButton);
    EXPECT_TRUE(sim::Render.draws.empty());

    Toggle(); // opened again with the cursor where it was left
    EXPECT_TRUE(CursorAt(340.0f, 229.0f));
}

TEST_F(OpenWindow, WithTheHostBusyWithTheMouseTheWindowLeavesItAlone) {
    Toggle();
    sim::PutU8(sim::MouseBusyFlagAddress(), 1);
    Frame(40.0f, 0.0f, true);
    EXPECT_EQ(g_seenByCamera.dx, 40.0f);
    EXPECT_TRUE(g_seenByCamera.leftButton);
    EXPECT_TRUE(CursorAt(310.0f, 214.0f));
}

TEST_F(OpenWindow, AValueChangedInTheWindowIsInTheFileAfterTheFrame) {
    Toggle();
    Frame(-1e5f, 1e5f, false);    // to the top-left corner
    Frame(300.0f, -300.0f, true); // onto the mouse sensitivity track and pressed
    // The cursor at x 90 (300 x 0.3), 65 along the track of 150 from 25: 0.1 + 65 x 4.9 / 150.
    const float expected = 2.22333333f;
    EXPECT_FLOAT_EQ(F32(ReadFile(kFile), 20), expected);
    EXPECT_TRUE(Printed("Mouse sensitivity: 2.22"));
    Frame(0.0f, 0.0f, false);
    EXPECT_FLOAT_EQ(F32(ReadFile(kFile), 20), expected);
    EXPECT_EQ(F32(ReadFile(kFile), 12), 85.0f); // the aiming fields follow the field of view
}

// The open window as the host shows it, saved next to the test program for a person to look at
// (settings_window.png) and checked at known places.
TEST_F(OpenWindow, Screenshot) {
    sim::SetScreenSize(1280, 896); // twice the design space
    Bytes record = ReadFile(kFile);
    ASSERT_EQ(record.size(), 884u);
    record[28] = 1; // invert mouse: ticked
    const float sensitivity = 2.5f, offsetY = -0.1f;
    std::memcpy(&record[20], &sensitivity, 4);
    std::memcpy(&record[36], &offsetY, 4);
    std::ofstream(kFile, std::ios::binary).write(reinterpret_cast<const char*>(record.data()), 884);
    Toggle();
    ASSERT_TRUE(Printed("Mouse sensitivity: 2.50"));
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    ASSERT_TRUE(sim::WriteFramebufferPng((exe.parent_path() / "settings_window.png").c_str()));

    auto count = [](int x0, int y0, int x1, int y1, auto&& test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(sim::PixelAt(x, y)) ? 1 : 0;
        return n;
    };
    auto near = [](sim::Rgba p, sim::Rgba q, int d) {
        return std::abs(p.r - q.r) <= d && std::abs(p.g - q.g) <= d && std::abs(p.b - q.b) <= d;
    };
    // The panel: the dark fill at 250 of 255 over the scene.
    for (const auto& [x, y] : {std::pair{200, 700}, {5, 5}, {399, 895}})
        EXPECT_TRUE(near(sim::PixelAt(x, y), sim::Rgba{10, 10, 10, 255}, 5)) << x << "," << y;
    EXPECT_FALSE(near(sim::PixelAt(400, 700), sim::Rgba{10, 10, 10, 255}, 20));
    // The heading's letters are gold, and nothing else is.
    auto gold = [&](sim::Rgba p) { return near(p, sim::Rgba{255, 217, 106, 255}, 12); };
    EXPECT_GT(count(0, 0, 400, 44, gold), 200);
    EXPECT_EQ(count(0, 44, 400, 896, gold), 0);
    // The badge (design 490..639 x 298..447, screen 980..1278 x 596..894): its frame is gold at the
    // middle of its left edge; its corner and inner panel let the scene through.
    const sim::Rgba frame = sim::PixelAt(994, 745);
    EXPECT_GT(frame.r, 150);
    EXPECT_GT(frame.g, 100);
    EXPECT_LT(frame.b, 110);
    EXPECT_TRUE(near(sim::PixelAt(981, 597), sim::PixelAt(700, 597), 4)); // the scene on the same row
    EXPECT_TRUE(near(sim::PixelAt(1032, 736), sim::PixelAt(700, 736), 4));
    // The tick's black strokes are in the first box (screen 20..50 x 60..90), darker than the panel,
    // and nowhere else: not in the unticked second box (20..50 x 96..126).
    auto black = [](sim::Rgba p) { return p.r < 6 && p.g < 6 && p.b < 6; };
    const int tick = count(20, 60, 50, 90, black);
    EXPECT_GT(tick, 20);
    EXPECT_EQ(count(20, 96, 50, 126, black), 0);
    EXPECT_EQ(count(0, 0, 1280, 896, black), tick);
    // The cursor at (310, 214), white inside its tip.
    EXPECT_TRUE(near(sim::PixelAt(625, 440), sim::Rgba{255, 255, 255, 255}, 10));
    EXPECT_FALSE(near(sim::PixelAt(615, 440), sim::Rgba{255, 255, 255, 255}, 60));
}

} // namespace
