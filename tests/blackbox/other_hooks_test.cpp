// Another plug-in's hook in every form plug-ins write (a relative jump or call, a short jump, an
// absolute indirect jump or call, a push and return), leading into its file, into memory it allocated
// or into a cave of its own in the game's module, at every kind of place Vantorel writes: the mode's
// places (an instruction whose bytes Vantorel knows, the camera skip site, a float's instruction, one
// to four bytes before a float's instruction, the mode's own jump) hooked before Vantorel loads, after
// it loads and before the mode first comes on, or while the mode is on; and start-up's places (the
// projection's entry, a weapon-code jump site, an event's call site, a table entry, a redirected call
// site, the room for the first-person animations) hooked before Vantorel loads. The other plug-in is
// the simulator's (sim/neighbour/), loaded without its changes at load, so each row sees only its
// hook.
//
// For each row: no byte of the other plug-in's is written (or, where its call or table entry stays in
// the chain, the site leads through Vantorel on to it), the log has its line in full, and the mode
// comes on once the game's bytes are back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "kit/host_call.h"
#include "log_lines.h"
#include "scratch_dir.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/neighbour_loader.h"
#include "sim/host/os.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/weapons.h"
#include "tests/hook_lines.h"

namespace {

constexpr const char* kRefused = "first-person mode stays off while it is there (the game's camera stays)";
constexpr const char* kLeft = "left as it is on leaving first-person mode";

enum class When { BeforeLoad, AfterLoad, WhileOn };

// A kind of place: where the other plug-in's hook starts, the extent of the place it covers, when it
// is hooked, and what Vantorel's log says it does about it (for start-up's places).
struct Kind {
    const char* id;
    sim::Ed hookAt;
    sim::Ed place;
    std::vector<When> when;
    const char* startUp = nullptr; // start-up's consequence; null for a place of the mode's
    bool callSite = false;         // a call kept in the chain where the hook is a call
    uint32_t named = 0;            // the routine the edition names for that call site
    bool outOfTheGameOnly = false; // only hooks that lead out of the game's module can be told there
    bool entry = false;            // a table entry
    bool room = false;             // a value of the room for the first-person animations
};

const std::vector<Kind>& Kinds() {
    using enum When;
    static const std::vector<Kind> kinds = {
        {"KnownInstruction", {0x46E715, 0x46E6F5}, {0x46E715, 0x46E6F5}, {BeforeLoad, AfterLoad, WhileOn}},
        {"CameraSkipSite", sim::Same(0x459A6B), sim::Same(0x459A6B), {BeforeLoad, AfterLoad, WhileOn}},
        {"FloatInstruction", {0x46BE99, 0x46BE75}, {0x46BE99, 0x46BE75}, {BeforeLoad, AfterLoad, WhileOn}},
        {"OneBeforeAFloat", {0x46BEA2, 0x46BE7E}, {0x46BEA3, 0x46BE7F}, {AfterLoad, WhileOn}},
        {"TwoBeforeAFloat", {0x46BEA1, 0x46BE7D}, {0x46BEA3, 0x46BE7F}, {AfterLoad, WhileOn}},
        {"ThreeBeforeAFloat", {0x46BEA0, 0x46BE7C}, {0x46BEA3, 0x46BE7F}, {AfterLoad, WhileOn}},
        {"FourBeforeAFloat", {0x46BE9F, 0x46BE7B}, {0x46BEA3, 0x46BE7F}, {AfterLoad, WhileOn}},
        {"TheModesOwnJump", {0x55FC25, 0x55FD55}, {0x55FC24, 0x55FD54}, {WhileOn}},
        {"ProjectionEntry",
         sim::map::kProjectPoint,
         sim::map::kProjectPoint,
         {BeforeLoad},
         "left alone, so sprites are projected without Vantorel",
         false,
         0,
         true},
        {"WeaponJumpSite",
         sim::kReloadSite,
         sim::kReloadSite,
         {BeforeLoad},
         "left alone, so the weapon code there stays the game's",
         false,
         0,
         true},
        {"EventCallSite",
         sim::map::kAnimSetupSite,
         sim::map::kAnimSetupSite,
         {BeforeLoad},
         "left alone, so Vantorel's hook is not called there",
         true},
        {"TableEntry",
         sim::map::kCharacterScaleEntry,
         sim::map::kCharacterScaleEntry,
         {BeforeLoad},
         "",
         false,
         0,
         false,
         true},
        {"RedirectedCallSite",
         sim::map::kEntityTestSites[0],
         sim::map::kEntityTestSites[0],
         {BeforeLoad},
         "left alone, so Vantorel's handler is not called there",
         true,
         0x474CC0},
        {"AnimationRoom",
         sim::Same(0x403910),
         sim::Same(0x403911),
         {BeforeLoad},
         "left alone, so the first-person animations are not loaded",
         false,
         0,
         false,
         false,
         true},
    };
    return kinds;
}

using log_lines::Logged;
using log_lines::LogLines;

// Lines of the log that name `address`.
int LinesNaming(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(address));
    int n = 0;
    for (const std::string& l : LogLines())
        n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// First-person mode as the host sees it: the camera's float held at 0.5 (the camera skip site may be
// the other plug-in's).
bool ModeOn() {
    return sim::CameraFloatA() == 0.5f;
}

void Zoom(float zoom) {
    sim::CameraNext.zoom = zoom;
    sim::RunFrame(16);
}

bool Holds(const sim::NeighbourPlace& p) {
    return p.count == 0 || std::memcmp(sim::At<uint8_t>(p.address), p.bytes, p.count) == 0;
}

std::string Bytes(uint32_t at, uint32_t count) {
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, i == 0 ? "%02X" : " %02X", sim::GetU8(at + i));
        text += b;
    }
    return text;
}

const char* WhenName(When w) {
    return w == When::BeforeLoad  ? "before load"
           : w == When::AfterLoad ? "after load"
                                  : "while the mode is on";
}

class OtherHooks : public ::testing::TestWithParam<std::tuple<int, size_t>> {
  protected:
    ScratchDir dir_;
    void SetUp() override { sim::WriteTestAnimationFile(); }

    void LoadVantorel() {
        plugin_ = sim::LoadPlugin(sim::DefaultPluginPath());
        ASSERT_NE(plugin_, nullptr) << sim::LoaderError();
        ASSERT_TRUE(sim::PluginRange(plugin_, pluginBegin_, pluginEnd_));
    }
    void Unload() {
        if (plugin_ == nullptr) return;
        sim::DestroyGroupTable();
        sim::UnloadPlugin(plugin_);
        ASSERT_FALSE(sim::PluginStillLoaded(sim::DefaultPluginPath()));
        plugin_ = nullptr;
    }
    void TearDown() override { Unload(); }
    [[nodiscard]] bool InPlugin(uint32_t a) const { return a >= pluginBegin_ && a < pluginEnd_; }

    void Row(const Kind& k, When when, sim::NeighbourForm form, sim::NeighbourLead lead);
    void* plugin_ = nullptr;
    uint32_t pluginBegin_ = 0, pluginEnd_ = 0;
};

// One row: the other plug-in hooks the kind of place `k` at `when`, in `form` leading where `lead`
// says.
void OtherHooks::Row(const Kind& k, When when, sim::NeighbourForm form, sim::NeighbourLead lead) {
    const int edition = std::get<0>(GetParam());
    sim::LayHostImage(edition);
    const uint32_t at = k.hookAt(), place = k.place();
    // The game's bytes around the place as the simulator laid them, before anyone changed them.
    std::vector<uint8_t> game(sim::At<uint8_t>(place - 8), sim::At<uint8_t>(place + 16));
    auto gameBytesBack = [&] {
        return std::memcmp(sim::At<uint8_t>(place - 8), game.data(), game.size()) == 0;
    };
    sim::Neighbour other;
    int slot = -1;
    if (when == When::BeforeLoad) {
        ASSERT_TRUE(other.Load(false)) << other.Error();
        slot = other.Hook(at, form, lead);
        ASSERT_GE(slot, 0);
    }
    LoadVantorel();
    if (when != When::BeforeLoad) {
        ASSERT_TRUE(other.Load(false)) << other.Error();
        if (when == When::WhileOn) {
            Zoom(4.0f);
            Zoom(1.0f);
            ASSERT_TRUE(ModeOn());
        }
        slot = other.Hook(at, form, lead);
        ASSERT_GE(slot, 0);
    }
    const sim::NeighbourHook& live = other.State().hooks[slot];
    const sim::NeighbourHook h = live; // as it hooked
    const std::string file = other.FileName();
    auto intact = [&] { return Holds(h.jump) && Holds(h.cave); };

    if (k.startUp != nullptr) {
        const bool chained = (k.callSite && form == sim::kFormCall) || k.entry;
        if (chained) {
            // Its call or entry stays in the chain: the place leads into Vantorel, which calls on to it.
            const uint32_t leadsTo = k.entry ? sim::GetU32(place) : place + 5 + sim::GetU32(place + 1);
            EXPECT_TRUE(InPlugin(leadsTo));
            const char* kind = k.entry ? "entry" : "call";
            char line[200];
            if (lead == sim::kLeadGameCave) {
                if (k.named != 0) {
                    std::snprintf(
                        line, sizeof line,
                        "at 0x%08X the game's call leads to 0x%08X, where the game's own leads to 0x%08X "
                        "(changed in the game's executable or by another plug-in): kept, Vantorel calls "
                        "on to it",
                        place, h.target, k.named);
                    EXPECT_TRUE(Logged(line)) << line;
                } else {
                    EXPECT_EQ(LinesNaming(place), 0) << "code in the game's module, taken for the game's own";
                }
            } else {
                std::snprintf(line, sizeof line,
                              "at 0x%08X another plug-in's %s leads into %s: kept, Vantorel calls on to it",
                              place, kind, hook_lines::Leads(h, file).c_str());
                EXPECT_TRUE(Logged(line)) << line;
            }
            if (k.entry) {
                const int calls = live.calls, scales = sim::Routines.characterScale.count;
                Zoom(1.0f);
                EXPECT_EQ(live.calls - calls, sim::Routines.characterScale.count - scales)
                    << "its code runs at every call through the entry, and on to the game's";
                EXPECT_GT(sim::Routines.characterScale.count, scales);
            }
        } else if (k.room) {
            // The room: the value it covers is not the game's.
            char text[200];
            std::snprintf(
                text, sizeof text,
                "at 0x%08X the game's code has %s where D0 00 00 00 was, changed by another plug-in: %s",
                place, Bytes(place, 4).c_str(), k.startUp);
            EXPECT_TRUE(Logged(text)) << text;
            EXPECT_EQ(sim::GetU8(0x403903), 0x19) << "none of the room is written";
            EXPECT_TRUE(intact());
        } else {
            EXPECT_TRUE(Logged(hook_lines::Line(h, place, file, k.startUp)))
                << hook_lines::Line(h, place, file, k.startUp);
            EXPECT_TRUE(intact());
        }
        Zoom(4.0f);
        Zoom(1.0f);
        EXPECT_TRUE(ModeOn()) << "the rest works";
        Zoom(4.0f);
        if (!chained) {
            EXPECT_TRUE(intact());
        }
        return;
    }

    if (when == When::WhileOn) {
        Zoom(4.0f);
        EXPECT_FALSE(ModeOn());
        EXPECT_TRUE(Logged(hook_lines::Line(h, place, file, kLeft)))
            << hook_lines::Line(h, place, file, kLeft);
        EXPECT_TRUE(intact()) << "its hook stays as the mode goes off";
    }
    Zoom(4.0f);
    Zoom(1.0f);
    Zoom(1.0f);
    EXPECT_FALSE(ModeOn());
    EXPECT_TRUE(Logged(hook_lines::Line(h, place, file, kRefused)))
        << hook_lines::Line(h, place, file, kRefused);
    EXPECT_TRUE(intact()) << "nothing of the mode's is written while it is there";
    ASSERT_TRUE(other.Unhook(slot));
    Zoom(4.0f); // a frame with the mode off, the zoom all the way out
    EXPECT_TRUE(gameBytesBack()) << "what it gives back, and the game's bytes where that was the mode's: "
                                 << Bytes(place - 8, 24);
    Zoom(1.0f);
    EXPECT_TRUE(ModeOn()) << "on once the game's bytes are back";
    Zoom(4.0f);
    EXPECT_FALSE(ModeOn());
    EXPECT_TRUE(gameBytesBack());
}

TEST_P(OtherHooks, EveryFormLeftAloneAndNamed) {
    const Kind& k = Kinds()[std::get<1>(GetParam())];
    for (When when : k.when)
        for (int f = 0; f < sim::kFormCount; ++f)
            for (int l = 0; l < sim::kLeadCount; ++l) {
                auto form = static_cast<sim::NeighbourForm>(f);
                const auto lead = static_cast<sim::NeighbourLead>(l);
                if (k.entry) {
                    if (f != 0) continue;
                    form = sim::kFormEntry;
                }
                // A short jump leads into a cave near the place; from two bytes before a float's
                // instruction on it does not reach it.
                if (form == sim::kFormShortJump &&
                    (lead != sim::kLeadGameCave || static_cast<int32_t>(k.place() - k.hookAt()) >= 2))
                    continue;
                // Where the game's bytes are not known, a hook there before Vantorel loads is told from the
                // game's own code only by leading out of the game's module.
                if (k.outOfTheGameOnly && lead == sim::kLeadGameCave) continue;
                static const char* const kLeads[] = {"its file", "its allocated memory",
                                                     "a cave in the game"};
                SCOPED_TRACE(std::string(k.id) + ", " + WhenName(when) + ", " + hook_lines::FormName(form) +
                             " into " + kLeads[l]);
                Row(k, when, form, lead);
                Unload();
                if (HasFatalFailure()) return;
            }
}

std::string RowName(const ::testing::TestParamInfo<std::tuple<int, size_t>>& p) {
    return std::string(Kinds()[std::get<1>(p.param)].id) +
           (std::get<0>(p.param) == sim::kEdition10 ? "10" : "11");
}

INSTANTIATE_TEST_SUITE_P(Places, OtherHooks,
                         ::testing::Combine(::testing::Values(sim::kEdition10, sim::kEdition11),
                                            ::testing::Range(size_t{0}, size_t{14})),
                         RowName);

// Another plug-in's hook inside the mode's own jump while the mode is on: what stands there is the
// mode's jump, damaged, and the other plug-in's hook in it. The log on leaving and on the refusal, and
// the line on the screen, name the hook and the file it leads into, never the mode's own jump as
// another plug-in's code.
TEST(TheModesOwnJump, AHookInsideItIsNamedNotTheJump) {
    struct Case {
        const char* what;
        sim::Ed place; // the patch set's instruction
        uint32_t into; // where the hook starts in it
    };
    const Case cases[] = {
        {"two bytes into the jump over an instruction", {0x46E715, 0x46E6F5}, 2},
        {"three bytes into it", {0x46E715, 0x46E6F5}, 3},
        {"one byte into the jump after the mode's no-op", {0x55FC24, 0x55FD54}, 2},
    };
    for (const Case& c : cases)
        for (int edition : {sim::kEdition10, sim::kEdition11}) {
            SCOPED_TRACE(std::string(c.what) + (edition == sim::kEdition10 ? ", 1.0" : ", 1.1"));
            ScratchDir dir;
            sim::WriteTestAnimationFile();
            sim::LayHostImage(edition);
            void* plugin = sim::LoadPlugin(sim::DefaultPluginPath());
            ASSERT_NE(plugin, nullptr) << sim::LoaderError();
            sim::ReadyGraphics();
            {
                sim::Neighbour other;
                ASSERT_TRUE(other.Load(false)) << other.Error();
                Zoom(4.0f);
                Zoom(1.0f);
                ASSERT_TRUE(ModeOn());
                const int slot = other.Hook(c.place() + c.into, sim::kFormJump, sim::kLeadOwnModule);
                ASSERT_GE(slot, 0);
                const sim::NeighbourHook h = other.State().hooks[slot];
                Zoom(4.0f);
                EXPECT_TRUE(Logged(hook_lines::Line(h, c.place(), other.FileName(), kLeft)))
                    << hook_lines::Line(h, c.place(), other.FileName(), kLeft);
                Zoom(4.0f);
                Zoom(1.0f);
                EXPECT_FALSE(ModeOn());
                EXPECT_TRUE(Logged(hook_lines::Line(h, c.place(), other.FileName(), kRefused)))
                    << hook_lines::Line(h, c.place(), other.FileName(), kRefused);
                sim::RunFrame(16);
                bool shown = false;
                for (const sim::PrintedText& p : sim::Render.printed)
                    shown = shown ||
                            p.text ==
                                std::string(other.FileName()) +
                                    " changed the game's code that first-person mode needs, see Vantorel.log";
                EXPECT_TRUE(shown) << "the line on the screen names its file";
                EXPECT_TRUE(Holds(h.jump));
                sim::ShutDownHost();
                sim::DestroyGroupTable();
            }
            sim::UnloadPlugin(plugin);
        }
}

} // namespace
