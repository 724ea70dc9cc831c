// The line on the game's screen that says why first-person mode stays off, with the plug-in loaded as
// the host's loader loads it: what the host's text routines are given, frame by frame.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/neighbour_loader.h"
#include "sim/host/plugin_chord.h"
#include "sim/host/session.h"
#include "sim/world/camera.h"
#include "sim/world/input.h"
#include "tests/settings_file_bytes.h"

namespace {

constexpr uint32_t kStepMs = 40;
constexpr int kShownFrames = 5000 / kStepMs;

constexpr const char* kClassicLine =
    "First-person mode is off: switch the game's controls from classic to standard";
constexpr const char* kHeldLine =
    " changed the game's code that first-person mode needs, see Vantorel.log"; // after the holder

// A jump into code of no module over the camera skip site, as a plug-in that allocates its hooks
// leaves it.
void PutJumpIntoAllocatedCode() {
    static void* const page =
        mmap(nullptr, 0x1000, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    std::memset(page, 0xC3, 0x1000);
    const uint32_t at = sim::map::kCameraSkipSite - 1;
    sim::PutU8(at, 0xE9);
    sim::PutU32(at + 1, sim::Addr(page) - (at + 5));
}

// The texts the host drew in the frame just run.
std::vector<std::string> PrintedTexts() {
    std::vector<std::string> texts;
    for (const sim::PrintedText& p : sim::Render.printed)
        texts.push_back(p.text);
    return texts;
}
bool Printed(const std::string& text) {
    for (const sim::PrintedText& p : sim::Render.printed)
        if (p.text == text) return true;
    return false;
}
// Whether the frame just run called any of the host's text routines.
bool AnyTextCall() {
    for (const std::string& call : sim::Render.calls)
        for (const char* text :
             {"text sync", "text begin", "colour", "scale", "option", "width", "print", "flush"})
            if (call == text || call.rfind("font ", 0) == 0) return true;
    return false;
}

// A host with its graphics ready and the plug-in loaded (after another plug-in when asked), in a
// folder of its own, at 40 ms a frame.
struct Host {
    ScratchDir dir;
    sim::Neighbour other; // unloaded after the session
    std::optional<sim::Session> session;

    explicit Host(bool withOther) {
        if (withOther)
            session.emplace(sim::kEdition10, other);
        else
            session.emplace(sim::kEdition10);
        EXPECT_TRUE(session->Loaded()) << session->Error();
        EXPECT_TRUE(!withOther || other.Loaded()) << other.Error();
        sim::ReadyGraphics();
        sim::Mouse = {};
        sim::RunFrame(kStepMs);
    }
    ~Host() {
        sim::ReleaseAllKeys();
        sim::ShutDownHost();
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    [[nodiscard]] std::string HeldLine() const { return other.FileName() + std::string(kHeldLine); }
};

class Notice : public ::testing::Test {
  protected:
    static void Frame() { sim::RunFrame(kStepMs); }
    // Zoomed all the way out for a frame; the next frame the caller runs has the zoom at the nearest,
    // where it turns the mode on.
    static void ZoomIn() {
        sim::CameraNext = {.zoom = 4.0f};
        Frame();
        sim::CameraNext = {.zoom = 1.0f};
    }
    // The chord held for one frame.
    static void Toggle() {
        sim::HoldChord(true);
        Frame();
        sim::ReleaseAllKeys();
    }
    // How many frames, from the one just run on, draw `text` (at most `limit`); every frame that
    // draws it draws nothing else. The first frame without it is run too.
    static int FramesShowing(const std::string& text, int limit = 3 * kShownFrames) {
        int n = 0;
        for (; n < limit; ++n) {
            if (n > 0) Frame();
            if (!Printed(text)) break;
            EXPECT_EQ(PrintedTexts(), std::vector<std::string>{text}) << "frame " << n;
        }
        return n;
    }
};

// Each reason, from the frame the zoom would turn the mode on: the line, drawn for five seconds of
// the game's clock and on no other frame, and never again in the session however often the zoom
// asks for the mode.
TEST_F(Notice, EachReasonIsShownOnceForFiveSecondsFromTheFrameItArises) {
    struct Case {
        const char* what;
        bool withOther;
        void (*keepOff)(Host&);
        std::string (*line)(const Host&);
    };
    const Case cases[] = {
        {"the classic control configuration", false, [](Host&) { sim::SetHostModeByte(1); },
         [](const Host&) { return std::string(kClassicLine); }},
        {"another plug-in's jump over a place of the patch set", true,
         [](Host& h) { ASSERT_TRUE(h.other.Hold(sim::kHoldPatchEntry, true)); },
         [](const Host& h) { return h.HeldLine(); }},
        {"a jump into code of no module over the camera skip site", false,
         [](Host&) { PutJumpIntoAllocatedCode(); },
         [](const Host&) { return "Another plug-in" + std::string(kHeldLine); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host host(c.withOther);
        const std::string line = c.line(host);
        c.keepOff(host);
        const uint8_t skipByte = sim::GetU8(sim::map::kCameraSkipSite);
        for (int i = 0; i < 3; ++i) {
            Frame();
            EXPECT_FALSE(AnyTextCall()) << "before the zoom asks for the mode";
        }
        ZoomIn();
        EXPECT_FALSE(AnyTextCall()) << "zoomed out";
        Frame();
        EXPECT_EQ(sim::GetU8(sim::map::kCameraSkipSite), skipByte) << "first-person mode stayed off";
        EXPECT_EQ(FramesShowing(line), kShownFrames);
        for (int round = 0; round < 3; ++round) {
            ZoomIn();
            for (int i = 0; i < 5; ++i) {
                Frame();
                EXPECT_FALSE(AnyTextCall()) << "round " << round;
            }
        }
        EXPECT_EQ(settings_bytes::ReadFile("Vantorel.cfg"), settings_bytes::Defaults());
    }
}

// The line as the host draws it: in the window's font, white, at the window's text scale, centred
// near the bottom of the screen and inside it. The host's text renderer is as the host left it: a
// text it had queued is drawn in its own font, colour and scale, and after the frame its fonts and
// every byte of its text state (the style of its next text: colour, scales, width, font, option,
// alignment) are as they were, each given a value of its own here.
TEST_F(Notice, TheLineIsDrawnInTheWindowsFontNearTheBottomAndTheHostsTextIsAsItWas) {
    Host host(false);
    sim::SetScreenSize(800, 600);
    const uint32_t state = sim::TextStateAddress();
    uint8_t hostState[32];
    for (uint8_t i = 0; i < sizeof hostState; ++i)
        hostState[i] = static_cast<uint8_t>(0xA0 + i);
    const uint8_t colour[4] = {12, 34, 56, 78};
    std::memcpy(hostState, colour, 4);
    const float scales[3] = {0.7f, 0.9f, 321.0f}; // the two scales, the width
    std::memcpy(hostState + 4, scales, sizeof scales);
    const int32_t font = 0;
    std::memcpy(hostState + 16, &font, 4);
    hostState[20] = 1; // the option
    hostState[25] = 0; // left-aligned
    hostState[26] = 1;
    std::memcpy(sim::At<uint8_t>(state), hostState, sizeof hostState);
    sim::SetHostModeByte(1);
    ZoomIn();
    sim::HostPrintsText("The host's own text", 10.0f, 20.0f);
    Frame();
    ASSERT_EQ(sim::Render.printed.size(), 2u);
    const sim::PrintedText& own = sim::Render.printed[0];
    EXPECT_EQ(own.text, "The host's own text");
    EXPECT_EQ(own.fontTexture, sim::HostFont(0));
    EXPECT_EQ(own.colour, (sim::Rgba{12, 34, 56, 78}));
    EXPECT_EQ(own.scaleX, 0.7f);
    EXPECT_EQ(own.scaleY, 0.9f);
    EXPECT_FALSE(own.centred);
    const sim::PrintedText& p = sim::Render.printed[1];
    EXPECT_EQ(p.text, kClassicLine);
    const sim::Texture* atlas = sim::AsTexture(p.fontTexture);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->width, 1024) << "the window's font atlas A";
    EXPECT_EQ(p.font, 0);
    EXPECT_EQ(p.colour, (sim::Rgba{255, 255, 255, 255}));
    EXPECT_FLOAT_EQ(p.scaleX, 0.36f * 800 / 640);
    EXPECT_FLOAT_EQ(p.scaleY, 0.6f * 600 / 448);
    EXPECT_TRUE(p.centred);
    EXPECT_FLOAT_EQ(p.x, 400.0f);
    EXPECT_GT(p.y, 600.0f * 0.85f);
    EXPECT_LT(p.y + 0.6f * 600 / 448 * 25.0f, 600.0f) << "the whole line above the bottom edge";
    EXPECT_GT(p.x - p.width / 2, 0.0f);
    EXPECT_LT(p.x + p.width / 2, 800.0f);
    EXPECT_EQ(sim::GetU32(sim::FontSpritesAddress()), sim::Addr(sim::HostFont(0)));
    EXPECT_EQ(sim::GetU32(sim::FontSpritesAddress() + 8), sim::Addr(sim::HostFont(2)));
    for (uint32_t i = 0; i < sizeof hostState; ++i)
        EXPECT_EQ(sim::GetU8(state + i), hostState[i]) << "text state +" << i;
    EXPECT_EQ(sim::QueuedTexts(), 0);

    // The host's next text, printed in the style it had set, is drawn in it, in its own font.
    sim::HostPrintsText("And its next one", 10.0f, 40.0f);
    Frame();
    ASSERT_EQ(sim::Render.printed.size(), 2u);
    EXPECT_EQ(sim::Render.printed[0].text, "And its next one");
    EXPECT_EQ(sim::Render.printed[0].fontTexture, sim::HostFont(0));
    EXPECT_EQ(sim::Render.printed[0].colour, (sim::Rgba{12, 34, 56, 78}));
    EXPECT_EQ(sim::Render.printed[0].scaleX, 0.7f);
}

// The line goes as soon as the mode comes on, its reason gone: the classic controls switched to the
// standard ones, or the other plug-in's place given back, with the zoom still asking for the mode.
TEST_F(Notice, TheLineGoesOnTheFrameTheModeComesOn) {
    struct Case {
        const char* what;
        bool withOther;
        void (*keepOff)(Host&, bool);
    };
    const Case cases[] = {
        {"the classic control configuration", false,
         [](Host&, bool off) { sim::SetHostModeByte(off ? 1 : 0); }},
        {"another plug-in's jump over a place of the patch set", true,
         [](Host& h, bool off) { ASSERT_TRUE(h.other.Hold(sim::kHoldPatchEntry, off)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host host(c.withOther);
        const uint8_t skipByte = sim::GetU8(sim::map::kCameraSkipSite);
        c.keepOff(host, true);
        ZoomIn();
        for (int i = 0; i < 10; ++i) {
            Frame();
            ASSERT_EQ(sim::Render.printed.size(), 1u) << i;
        }
        c.keepOff(host, false);
        Frame();
        EXPECT_NE(sim::GetU8(sim::map::kCameraSkipSite), skipByte) << "first-person mode came on";
        EXPECT_FALSE(AnyTextCall()) << "the frame the mode came on";
        for (int i = 0; i < kShownFrames; ++i) {
            Frame();
            EXPECT_FALSE(AnyTextCall()) << i;
        }
    }
}

// While the settings window is open the line is not drawn and its time does not run: a reason that
// arises with the window open is shown in full from the frame it closes, and a line the window
// covers halfway is shown for the rest of its time after.
TEST_F(Notice, NoneWhileTheWindowIsOpenAndTheOpenFramesDoNotCount) {
    Host host(true);
    Toggle();
    ASSERT_TRUE(Printed("first person settings")) << "the window is open";
    sim::SetHostModeByte(1);
    ZoomIn();
    for (int i = 0; i < 40; ++i) {
        Frame();
        EXPECT_FALSE(Printed(kClassicLine)) << i;
    }
    Toggle();
    EXPECT_EQ(FramesShowing(kClassicLine), kShownFrames);

    sim::SetHostModeByte(0);
    ASSERT_TRUE(host.other.Hold(sim::kHoldPatchEntry, true));
    ZoomIn();
    Frame();
    const int before = FramesShowing(host.HeldLine(), kShownFrames / 2);
    EXPECT_EQ(before, kShownFrames / 2);
    Toggle();
    for (int i = 0; i < 30; ++i) {
        Frame();
        EXPECT_FALSE(Printed(host.HeldLine())) << i;
    }
    Toggle();
    EXPECT_EQ(before + FramesShowing(host.HeldLine()), kShownFrames);
}

// A reason that arises while another's line is up waits for it: each is shown for its full time,
// one after the other, never both on one frame.
TEST_F(Notice, ASecondReasonFollowsTheFirstsLine) {
    Host host(true);
    sim::SetHostModeByte(1);
    ZoomIn();
    Frame();
    ASSERT_TRUE(Printed(kClassicLine));
    for (int i = 0; i < 20; ++i)
        Frame();
    ASSERT_TRUE(host.other.Hold(sim::kHoldPatchEntry, true));
    sim::SetHostModeByte(0); // the zoom still turns the mode on: the held place refuses it
    EXPECT_EQ(FramesShowing(kClassicLine), kShownFrames - 20);
    EXPECT_TRUE(Printed(host.HeldLine())) << "on the frame after the first line's last";
    EXPECT_EQ(FramesShowing(host.HeldLine()), kShownFrames);
    EXPECT_FALSE(AnyTextCall());
}

} // namespace
