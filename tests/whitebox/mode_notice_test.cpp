// The line that says why first-person mode stays off, raised directly and drawn frame by frame
// against the simulated host's text renderer: the second copy's line (which nothing raises yet), file
// names of every length, and the game's clock going back or far ahead while a line is up.
#include <gtest/gtest.h>

#include <string>

#include "settings/mode_notice.h"
#include "settings/record.h"
#include "settings/window.h"
#include "settings/window_images.h"
#include "sim/draw/render.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/world/input.h"

namespace {

constexpr int32_t kStepMs = 40;
constexpr int kShownFrames = 5000 / kStepMs;

class ModeNotice : public ::testing::Test {
  protected:
    int32_t now_ = 1000;
    void SetUp() override {
        sim::LayHostImage(sim::kEdition10);
        vt::SettingsWindowState = {};
        vt::settingsWindowOpen = 0;
        vt::ModeNotice = {};
        vt::CreateWindowImages();
    }
    void TearDown() override {
        vt::ReleaseWindowImages();
        vt::SettingsWindowState = {};
        vt::ModeNotice = {};
    }
    // One drawing event at the game's time `now_`, then the clock moves on by `step`; the texts drawn.
    std::string Frame(int32_t step = kStepMs) {
        sim::PutU32(sim::map::kTimerMs(), static_cast<uint32_t>(now_));
        sim::ClearRenderLog();
        vt::DrawModeOffNotice();
        now_ = static_cast<int32_t>(static_cast<uint32_t>(now_) + static_cast<uint32_t>(step));
        std::string texts;
        for (const sim::PrintedText& p : sim::Render.printed)
            texts += (texts.empty() ? "" : " | ") + p.text;
        return texts;
    }
    // Frames drawing `line`, counted from now on, until one draws nothing.
    int FramesShowing(const std::string& line) {
        int n = 0;
        for (std::string texts; n <= 3 * kShownFrames && !(texts = Frame()).empty(); ++n)
            EXPECT_EQ(texts, line) << "frame " << n;
        return n;
    }
};

// The entry a second copy's detection is to call: raised once, its line for five seconds.
TEST_F(ModeNotice, TheSecondCopysLineWithItsFileNameOrWithout) {
    struct Case {
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"Vantorel (2).asi",
         "Vantorel is installed twice: Vantorel (2).asi does nothing, keep only one copy"},
        {"", "Vantorel is installed twice: one copy does nothing, keep only one"},
        {nullptr, "Vantorel is installed twice: one copy does nothing, keep only one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file == nullptr ? "no name" : c.file);
        vt::ModeNotice = {};
        EXPECT_EQ(Frame(), "") << "nothing raised";
        vt::ShowModeOffNotice(vt::ModeOffReason::SecondCopy, c.file);
        vt::ShowModeOffNotice(vt::ModeOffReason::SecondCopy, "Other.asi");
        EXPECT_EQ(FramesShowing(c.line), kShownFrames);
        vt::ShowModeOffNotice(vt::ModeOffReason::SecondCopy, c.file);
        EXPECT_EQ(Frame(), "") << "once in a session";
        EXPECT_TRUE(sim::Render.calls.empty());
    }
}

// A file name of any length the host can give keeps the line on the screen: a long one is cut in its
// middle and keeps its start and its extension; a short one is shown whole.
TEST_F(ModeNotice, ALongFileNameIsCutSoThatTheLineFitsTheScreen) {
    const std::string longest = std::string(59, 'W') + ".asi"; // the longest name the kit gives
    struct Case {
        vt::ModeOffReason reason;
        std::string file;
        bool whole;
    };
    const Case cases[] = {
        {vt::ModeOffReason::CodeHeld, "Widescreen.asi", true},
        {vt::ModeOffReason::CodeHeld, longest, false},
        {vt::ModeOffReason::SecondCopy, "Vantorel-1.0.asi", true},
        {vt::ModeOffReason::SecondCopy, longest, false},
    };
    for (const auto& [width, height] : {std::pair{640, 448}, {1920, 1080}, {800, 600}}) {
        sim::SetScreenSize(width, height);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file + " at " + std::to_string(width) + "x" + std::to_string(height));
            vt::ModeNotice = {};
            vt::ShowModeOffNotice(c.reason, c.file.c_str());
            Frame();
            ASSERT_EQ(sim::Render.printed.size(), 1u);
            const sim::PrintedText& p = sim::Render.printed[0];
            EXPECT_LE(p.text.size(), 90u);
            if (c.whole) {
                EXPECT_NE(p.text.find(c.file), std::string::npos) << p.text;
            } else {
                EXPECT_NE(p.text.find("WWWW...WW.asi"), std::string::npos) << p.text;
            }
            EXPECT_GE(p.x - p.width / 2, 0.0f) << p.text;
            EXPECT_LE(p.x + p.width / 2, static_cast<float>(width)) << p.text;
        }
    }
}

// The line whole, for names of the room the line has for them less one, that room and one more: the
// one that fits is shown whole, the one too long keeps its start and its last six characters. A second
// copy's name is also told apart from the running copy's, where the cut would keep only what the two
// have in common: the end kept starts at the folder where they differ, or where they differ when that
// folder's name is too long, or shows what follows the difference between two cuts.
TEST_F(ModeNotice, ANameIsCutOnlyWhenItDoesNotFitAndTellsTheTwoCopiesApart) {
    struct Case {
        vt::ModeOffReason reason;
        const char* file;
        const char* running;
        const char* line;
    };
    const Case cases[] = {
        {vt::ModeOffReason::CodeHeld, "WidescreenFix1.asi", nullptr,
         "WidescreenFix1.asi changed the game's code that first-person mode needs, see Vantorel.log"},
        {vt::ModeOffReason::CodeHeld, "WidescreenFix12.asi", nullptr,
         "WidescreenFix12.asi changed the game's code that first-person mode needs, see Vantorel.log"},
        {vt::ModeOffReason::CodeHeld, "WidescreenFix123.asi", nullptr,
         "Widescreen...23.asi changed the game's code that first-person mode needs, see Vantorel.log"},
        {vt::ModeOffReason::SecondCopy, "scripts/Vantorel copy 1.asi", "Vantorel.asi",
         "Vantorel is installed twice: scripts/Vantorel copy 1.asi does nothing, keep only one copy"},
        {vt::ModeOffReason::SecondCopy, "scripts/Vantorel copy 12.asi", "Vantorel.asi",
         "Vantorel is installed twice: scripts/Vantorel copy 12.asi does nothing, keep only one copy"},
        {vt::ModeOffReason::SecondCopy, "scripts/Vantorel copy 123.asi", "Vantorel.asi",
         "Vantorel is installed twice: scripts/Vantorel co...23.asi does nothing, keep only one copy"},
        {vt::ModeOffReason::SecondCopy, "scripts/mods/Vantorel/copy-two/Vantorel.asi",
         "scripts/mods/Vantorel/copy-one/Vantorel.asi",
         "Vantorel is installed twice: scri...copy-two/Vantorel.asi does nothing, keep only one copy"},
        {vt::ModeOffReason::SecondCopy, "scripts/mods/Vantorel/copy-two/Vantorel.asi", nullptr,
         "Vantorel is installed twice: scripts/mods/Vantor...el.asi does nothing, keep only one copy"},
        {vt::ModeOffReason::SecondCopy, "mods/a-very-long-folder-name-copy-two/Vantorel.asi",
         "MODS/A-VERY-LONG-FOLDER-NAME-COPY-ONE/VANTOREL.ASI",
         "Vantorel is installed twice: mods/a-ve...two/Vantorel.asi does nothing, keep only one copy"},
        {vt::ModeOffReason::SecondCopy,
         "mods/one-folder-name-that-is-long-1-and-then-a-folder-name-much-too-long/Vantorel.asi",
         "mods/one-folder-name-that-is-long-2-and-then-a-folder-name-much-too-long/Vantorel.asi",
         "Vantorel is installed twice: ...1-and-then-a-folder-na... does nothing, keep only one copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        vt::ModeNotice = {};
        vt::ShowModeOffNotice(c.reason, c.file, c.running);
        EXPECT_EQ(Frame(), c.line);
    }
}

// The clock going back (a saved game loaded) counts as no time: the line neither ends nor starts
// again. A clock far ahead ends it.
TEST_F(ModeNotice, TheClockGoingBackOrFarAheadWhileTheLineIsUp) {
    vt::ShowModeOffNotice(vt::ModeOffReason::ClassicControls);
    const std::string line = "First-person mode is off: switch the game's controls from classic to standard";
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(Frame(), line) << i;
    ASSERT_EQ(Frame(-60000), line);
    EXPECT_EQ(FramesShowing(line), kShownFrames - 50);

    vt::ModeNotice = {};
    vt::ShowModeOffNotice(vt::ModeOffReason::CodeHeld, "Widescreen.asi");
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(Frame(), "") << i;
    ASSERT_NE(Frame(0x7FFFFFF0), "");
    EXPECT_EQ(Frame(), "");
}

} // namespace
