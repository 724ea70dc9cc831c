// Places of the host's code that another plug-in changed before Vantorel loaded, or changes while
// the game runs, each as one such plug-in would leave it: Vantorel leaves the place as it is, says in
// the log where and what, and does all the rest as it does alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "allocated_code.h"
#include "kit/host_call.h"
#include "log_lines.h"
#include "scratch_dir.h"
#include "sim/draw/images.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/layout.h"
#include "sim/host/map.h"
#include "sim/host/os.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/host/winapi.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/weapons.h"
#include "tests/host_bytes.h"

namespace {

constexpr uint8_t kSkipHostBytes[5] = {0x89, 0xD9, 0xFF, 0x74, 0x24};

// Another plug-in's 5-byte jump at `at` into its allocated code.
void PutForeignJump(uint32_t at) {
    sim::PutU8(at, 0xE9);
    sim::PutU32(at + 1, AllocatedCode() - (at + 5));
}

// The line the log has for another plug-in's jump at `at` (over `place` when it is not the same).
std::string JumpLine(uint32_t at, uint32_t place, const std::string& consequence) {
    char line[200];
    if (at == place)
        std::snprintf(line, sizeof line,
                      "at 0x%08X another plug-in's jump (%s) leads into code outside any module: ", at,
                      host_bytes::Hex(at, 5).c_str());
    else
        std::snprintf(
            line, sizeof line,
            "at 0x%08X another plug-in's jump (%s) over 0x%08X leads into code outside any module: ", at,
            host_bytes::Hex(at, 5).c_str(), place);
    return line + consequence;
}

using log_lines::Logged;
using log_lines::LogLines;

uint32_t Target(uint32_t site) {
    return site + 5 + sim::GetU32(site + 1);
}

bool ModeOn() {
    return std::memcmp(sim::At<uint8_t>(sim::map::kCameraSkipSite), kSkipHostBytes, 5) != 0;
}

void Zoom(float zoom) {
    sim::CameraNext.zoom = zoom;
    sim::RunFrame(16);
}

class ChangedPlaces : public ::testing::Test {
  protected:
    ScratchDir dir_;
    void SetUp() override { sim::WriteTestAnimationFile(); }
    // Vantorel loads into the image as `change` left it, as the host's loader would.
    void Load(int edition, void (*change)()) {
        sim::LayHostImage(edition);
        change();
        plugin_ = sim::LoadPlugin(sim::DefaultPluginPath());
        ASSERT_NE(plugin_, nullptr) << sim::LoaderError();
        uint32_t end = 0;
        ASSERT_TRUE(sim::PluginRange(plugin_, pluginBegin_, end));
        pluginEnd_ = end;
    }
    void TearDown() override {
        if (plugin_ == nullptr) return;
        sim::DestroyGroupTable();
        sim::UnloadPlugin(plugin_);
        plugin_ = nullptr;
    }
    bool InPlugin(uint32_t a) const { return a >= pluginBegin_ && a < pluginEnd_; }
    void* plugin_ = nullptr;
    uint32_t pluginBegin_ = 0, pluginEnd_ = 0;
};

// A jump of another plug-in where start-up writes a jump or a call of its own: that place keeps the
// other plug-in's jump, the others of its kind get Vantorel's, and first-person mode still comes on.
struct JumpCase {
    const char* what;
    sim::Ed place;
    const sim::Ed* others; // the other places written the same way, 0-ended
    const char* consequence;
};
constexpr sim::Ed kOtherJumpSites[] = {sim::kGrenadeStartSite, sim::kGrenadeThrowSite, sim::kBatHitSite, {}};
constexpr sim::Ed kOtherEntitySites[] = {
    sim::map::kEntityTestSites[0], sim::map::kEntityTestSites[2], sim::map::kEntityTestSites[3], {}};
constexpr sim::Ed kNone[] = {{}};
const JumpCase kJumpCases[] = {
    {"the projection's entry", sim::map::kProjectPoint, kNone,
     "left alone, so sprites are projected without Vantorel"},
    {"the reload choice", sim::kReloadSite, kOtherJumpSites,
     "left alone, so the weapon code there stays the game's"},
    {"an entity-test call site", sim::map::kEntityTestSites[1], kOtherEntitySites,
     "left alone, so Vantorel's handler is not called there"},
};

TEST_F(ChangedPlaces, AnotherPluginsJumpStaysWhereStartUpWouldWrite) {
    for (const JumpCase& c : kJumpCases)
        for (int edition : {sim::kEdition10, sim::kEdition11}) {
            SCOPED_TRACE(std::string(c.what) + (edition == sim::kEdition10 ? " 1.0" : " 1.1"));
            TearDown();
            static const JumpCase* current;
            current = &c;
            Load(edition, [] { PutForeignJump(current->place()); });
            EXPECT_EQ(Target(c.place()), AllocatedCode()) << "the other plug-in's jump is still there";
            for (const sim::Ed* o = c.others; o->v10 != 0; ++o)
                EXPECT_TRUE(InPlugin(Target((*o)()))) << std::hex << (*o)();
            EXPECT_TRUE(Logged(JumpLine(c.place(), c.place(), c.consequence)));
            Zoom(4.0f);
            Zoom(1.0f);
            EXPECT_TRUE(ModeOn());
            Zoom(4.0f);
            EXPECT_FALSE(ModeOn());
            EXPECT_EQ(Target(c.place()), AllocatedCode());
        }
}

// An executable patched on disk: a call site's call leads to code in the game's own module that does
// its work (here: counts) and calls on to the game's routine. Vantorel's handler at that site calls on
// to that code, whatever it asks the game itself; where the edition names the routine the site calls,
// the log says once that the call was changed. The look-ups Vantorel answers in place of the game's
// routines take what the game's module holds there for the game's own: that code is not run.
int g_caveRuns = 0;
__attribute__((thiscall)) bool CaveEntityTest(void* entity) {
    ++g_caveRuns;
    return vt::CallThis<bool>(sim::map::kEntityTest(), entity);
}
__attribute__((cdecl)) uint32_t CaveBlend(uint32_t instance, int32_t group, int32_t id, float delta) {
    ++g_caveRuns;
    return vt::CallCdecl<uint32_t>(sim::map::kBlendAnimation(), instance, group, id, delta);
}
__attribute__((cdecl)) uint32_t CaveStrongestPartial(uint32_t instance) {
    ++g_caveRuns;
    return vt::CallCdecl<uint32_t>(sim::map::kStrongestPartial(), instance);
}

struct CaveCase {
    const char* what;
    sim::Ed site;
    const void* cave;
    uint32_t named;       // the routine the edition names for the site, 0 for none
    int (*pass)(bool on); // the host's code passes the site; how often the cave must have run
};
const CaveCase kCaveCases[] = {
    {"an entity-test site", sim::map::kEntityTestSites[2], reinterpret_cast<const void*>(&CaveEntityTest),
     0x474CC0,
     [](bool on) {
         // Vantorel's answer for the player in the mode, the host's else; the cave runs for both.
         EXPECT_EQ(vt::CallCdecl<bool>(sim::Pieces.entityTest[2], sim::World.player), !on);
         EXPECT_TRUE(vt::CallCdecl<bool>(sim::Pieces.entityTest[2], sim::World.other));
         return 2;
     }},
    {"a weapon animation blend", sim::map::kBlendCustomSites[3], reinterpret_cast<const void*>(&CaveBlend),
     0x403710,
     [](bool) {
         const int blends = sim::Routines.blendAnimation.count;
         vt::CallCdecl<uint32_t>(sim::Pieces.blendCustom[3], sim::World.otherClump, 0, 30, 4.0f);
         EXPECT_EQ(sim::Routines.blendAnimation.count, blends + 1) << "the host's blend, through the cave";
         return 1;
     }},
    {"the strongest partial look-up", sim::map::kStrongestStandardSite,
     reinterpret_cast<const void*>(&CaveStrongestPartial), 0,
     [](bool) {
         const uint32_t custom = sim::AppendAssociation(sim::World.otherClump, 205, 0x10, 1.0f, 0.0f);
         EXPECT_EQ(vt::CallCdecl<uint32_t>(sim::Pieces.strongestStandard, sim::World.otherClump), 0u)
             << "never a custom animation, whatever the cave answers";
         EXPECT_NE(custom, 0u);
         sim::ClearAssociations(sim::World.otherClump);
         return 0;
     }},
};

TEST_F(ChangedPlaces, ACallIntoTheGamesModuleThatLeadsElsewhereIsCalledOnTo) {
    for (const CaveCase& c : kCaveCases)
        for (int edition : {sim::kEdition10, sim::kEdition11}) {
            SCOPED_TRACE(std::string(c.what) + (edition == sim::kEdition10 ? " 1.0" : " 1.1"));
            TearDown();
            static const CaveCase* current;
            static uint32_t cave;
            current = &c;
            Load(edition, [] {
                cave = sim::PlaceRoutineAnywhere(current->cave, "a cave of a patched executable");
                sim::PutU32(current->site() + 1, cave - (current->site() + 5));
            });
            EXPECT_TRUE(InPlugin(Target(c.site()))) << "Vantorel's handler is at the site";
            vt::CallCdecl<void>(sim::Pieces.animSetup);
            char line[200];
            std::snprintf(
                line, sizeof line,
                "at 0x%08X the game's call leads to 0x%08X, where the game's own leads to 0x%08X (changed "
                "in the game's executable or by another plug-in): kept, Vantorel calls on to it",
                c.site(), cave, c.named);
            const std::vector<std::string> lines = LogLines();
            EXPECT_EQ(std::count(lines.begin(), lines.end(), line), c.named != 0 ? 1 : 0);
            for (bool on : {false, true}) {
                if (on) {
                    Zoom(4.0f);
                    Zoom(1.0f);
                    ASSERT_TRUE(ModeOn());
                }
                g_caveRuns = 0;
                const int passes = c.pass(on);
                EXPECT_EQ(g_caveRuns, passes) << (on ? "in the mode" : "out of the mode");
            }
        }
}

// Where another plug-in changed any place of the room for the first-person animations, none of the
// room is written and the set is never built; the rest works.
struct RoomCase {
    const char* what;
    void (*change)();
    uint32_t place;
    const char* found;    // the bytes the log shows there
    const char* expected; // and those it expected, or null
};
constexpr uint32_t kStoreRefs[7] = {0x4011A3, 0x4033C8, 0x403509, 0x403C7A, 0x40434D, 0x4044B2, 0x40451D};
const RoomCase kRoomCases[] = {
    {"more groups",
     [] {
         sim::PutU8(0x403903, 30);
         sim::PutU32(0x403911, 8 + 30 * 8);
     },
     0x403903, "1E", "19"},
    {"its own destructor in allocated code", [] { sim::PutU32(0x4033F2, AllocatedCode()); }, 0x4033F2,
     nullptr, "D0 12 40 00"},
    {"one store reference moved", [] { sim::PutU32(kStoreRefs[4], sim::GetU32(kStoreRefs[4]) + 0x100); },
     kStoreRefs[4], nullptr, nullptr},
    {"the store moved into allocated memory",
     [] {
         for (uint32_t r : kStoreRefs)
             sim::PutU32(r, AllocatedCode());
     },
     kStoreRefs[0], nullptr, nullptr},
};

TEST_F(ChangedPlaces, TheAnimationRoomIsAllOrNothing) {
    for (const RoomCase& c : kRoomCases) {
        SCOPED_TRACE(c.what);
        TearDown();
        Load(sim::kEdition10, c.change);
        std::vector<uint8_t> room;
        for (uint32_t a : {0x403903u, 0x403911u, 0x4033F2u})
            room.push_back(sim::GetU8(a));
        const uint32_t store = sim::GetU32(kStoreRefs[0]);
        EXPECT_FALSE(InPlugin(sim::GetU32(0x4033F2)));
        EXPECT_FALSE(InPlugin(store));
        EXPECT_EQ(sim::GetU32(0x403911), c.place == 0x403903 ? 248u : 208u) << "the size is not written";
        const std::string found =
            c.found != nullptr ? c.found : host_bytes::Hex(c.place, c.place == 0x403903 ? 1 : 4);
        char line[200];
        if (c.expected != nullptr || c.place == kStoreRefs[4]) {
            const std::string expected =
                c.expected != nullptr ? c.expected : host_bytes::Hex(kStoreRefs[0], 4);
            std::snprintf(line, sizeof line,
                          "at 0x%08X the game's code has %s where %s was, changed by another plug-in: ",
                          c.place, found.c_str(), expected.c_str());
        } else {
            std::snprintf(line, sizeof line,
                          "at 0x%08X the game's code has %s, changed by another plug-in: ", c.place,
                          found.c_str());
        }
        EXPECT_TRUE(Logged(std::string(line) + "left alone, so the first-person animations are not loaded"));
        vt::CallCdecl<void>(sim::Pieces.animSetup);
        EXPECT_TRUE(Logged("first-person animations not loaded: another plug-in changed the game's animation "
                           "tables; the game's own animations will play"));
        EXPECT_EQ(sim::Anim.filesLoaded, 0) << "the file is not handed to the host";
        Zoom(4.0f);
        Zoom(1.0f);
        EXPECT_TRUE(ModeOn());
    }
}

// Another plug-in loaded after Vantorel gives the group table fewer groups again: the set is not
// built into a table without its group.
TEST_F(ChangedPlaces, AGroupTableMadeSmallerAfterStartUpIsNotBuiltInto) {
    Load(sim::kEdition10, [] {});
    ASSERT_EQ(sim::GetU8(0x403903), 26);
    sim::PutU8(0x403903, 25);
    vt::CallCdecl<void>(sim::Pieces.animSetup);
    EXPECT_EQ(sim::GroupTableCount(), 25u);
    EXPECT_EQ(sim::Anim.filesLoaded, 0);
    EXPECT_TRUE(
        Logged("first-person animations not loaded: another plug-in made the game's animation group table "
               "smaller; the game's own animations will play"));
}

// The image reader's stream kind as another plug-in left it: no picture is read, the byte stays.
TEST_F(ChangedPlaces, AStreamKindAnotherPluginChangedIsLeftAndNoPictureRead) {
    Load(sim::kEdition10, [] {});
    sim::PutU8(sim::StreamKindAddress(), 7);
    sim::ReadyGraphics();
    EXPECT_EQ(sim::GetU8(sim::StreamKindAddress()), 7);
    EXPECT_TRUE(sim::Images.streamKinds.empty());
    char line[200];
    std::snprintf(
        line, sizeof line,
        "at 0x%08X the game's code has 07 where 02 was, changed by another plug-in: left alone, so the "
        "settings window has no pictures",
        sim::StreamKindAddress());
    EXPECT_TRUE(Logged(line));
    sim::ShutDownHost();
}

// The mode's own bytes at a place of the patch set, the two no-ops of its short conditional jump. Put
// there by another plug-in that turns the same host code off for good (before Vantorel loads, or
// while the mode is off), they are that plug-in's: entering takes them as found and leaving gives them
// back. Given back by a hooking library that hooked the place while the mode was on, and so took them
// for the host's, they are Vantorel's own: the host's bytes are back by the next frame.
struct OwnBytesCase {
    const char* what;
    bool beforeLoad;     // the no-ops are there before Vantorel loads
    bool hookedWhileOn;  // a hooking library's jump over the place while the mode is on, then unhooked
    uint16_t afterLeave; // what the place holds with the mode off again
};
constexpr uint16_t kNoOps = 0x9090, kHostJump = 0x0574; // 90 90, 74 05
const OwnBytesCase kOwnBytesCases[] = {
    {"turned off for good before Vantorel loads", true, false, kNoOps},
    {"turned off for good while the mode is off", false, false, kNoOps},
    {"given back by a hooking library after the mode went off", false, true, kHostJump},
};

TEST_F(ChangedPlaces, TheModesOwnBytesAtAPlaceAreGivenBackToWhoseTheyAre) {
    for (const OwnBytesCase& c : kOwnBytesCases) {
        SCOPED_TRACE(c.what);
        TearDown();
        static bool beforeLoad;
        beforeLoad = c.beforeLoad;
        Load(sim::kEdition10, [] {
            if (beforeLoad) sim::PutU16(0x493329, kNoOps);
        });
        ASSERT_TRUE(Logged("game edition 1.0 recognised"));
        if (!c.beforeLoad && !c.hookedWhileOn) sim::PutU16(0x493329, kNoOps);
        Zoom(4.0f);
        Zoom(1.0f);
        ASSERT_TRUE(ModeOn());
        EXPECT_EQ(sim::GetU16(0x493329), kNoOps);
        uint8_t hooked[5];
        if (c.hookedWhileOn) {
            std::memcpy(hooked, sim::At<uint8_t>(0x493328), sizeof hooked);
            PutForeignJump(0x493328);
        }
        Zoom(4.0f);
        ASSERT_FALSE(ModeOn());
        if (c.hookedWhileOn) {
            EXPECT_EQ(Target(0x493328), AllocatedCode()) << "its hook stays while the mode goes off";
            sim::Put(0x493328, hooked, sizeof hooked); // unhooked: the mode's bytes
            sim::RunFrame(16);
        }
        EXPECT_EQ(sim::GetU16(0x493329), c.afterLeave);
        Zoom(1.0f);
        Zoom(4.0f);
        Zoom(1.0f);
        EXPECT_TRUE(ModeOn());
        Zoom(4.0f);
        EXPECT_EQ(sim::GetU16(0x493329), c.afterLeave) << "and so after the next round";
    }
}

// A jump another plug-in put over the camera skip site keeps the mode off, once logged, until the
// place is given back; a float and the operand it changed while the mode was on are left on leaving.
TEST_F(ChangedPlaces, TheCameraSkipSiteAndTheValueEntries) {
    Load(sim::kEdition11, [] {});
    const uint32_t skip = sim::map::kCameraSkipSite;
    uint8_t saved[6];
    std::memcpy(saved, sim::At<uint8_t>(skip - 1), sizeof saved);
    PutForeignJump(skip - 1);
    const std::string jumpLine =
        JumpLine(skip - 1, skip, "first-person mode stays off while it is there (the game's camera stays)");
    Zoom(4.0f);
    for (int i = 0; i < 3; ++i)
        Zoom(1.0f);
    EXPECT_EQ(Target(skip - 1), AllocatedCode());
    EXPECT_EQ(sim::CameraFloatA(), sim::kStartFloatA) << "nothing of the mode was written";
    const std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), jumpLine), 1) << "said once";
    sim::Put(skip - 1, saved, sizeof saved);
    Zoom(1.0f);
    ASSERT_TRUE(std::memcmp(sim::At<uint8_t>(skip), kSkipHostBytes, 5) != 0) << "on once given back";

    const uint32_t floatB = 0x46BE81, operand = 0x5055EF;
    ASSERT_EQ(sim::GetF32(floatB), 0.5f);
    sim::PutF32(floatB, 0.625f);
    sim::PutU32(operand, 0x6FAEB0);
    Zoom(4.0f);
    EXPECT_FALSE(ModeOn());
    EXPECT_EQ(sim::GetF32(floatB), 0.625f);
    EXPECT_EQ(sim::GetU32(operand), 0x6FAEB0u);
    EXPECT_EQ(sim::GetF32(0x46BE77), 0.75f) << "the other float is the game's again";
    // Said over the whole instruction each value belongs to, which starts two bytes before it.
    char line[200];
    std::snprintf(line, sizeof line,
                  "at 0x%08X the game's code has %s 00 00 20 3F where %s 00 00 00 3F was, changed by another "
                  "plug-in: left as it is on leaving first-person mode",
                  floatB - 2, host_bytes::Hex(floatB - 2, 2).c_str(), host_bytes::Hex(floatB - 2, 2).c_str());
    EXPECT_TRUE(Logged(line));
    std::snprintf(line, sizeof line,
                  "at 0x%08X the game's code has %s B0 AE 6F 00 where %s 94 AE 6F 00 was, changed by another "
                  "plug-in: left as it is on leaving first-person mode",
                  operand - 2, host_bytes::Hex(operand - 2, 2).c_str(),
                  host_bytes::Hex(operand - 2, 2).c_str());
    EXPECT_TRUE(Logged(line));
}

// A place of the mode's on a page whose protection cannot be lifted when the mode enters, or when it
// leaves: that place is not written then (the log says so), the rest of the mode comes and goes, and
// once the page can be written again the place gets the mode's bytes and gives back the game's: it
// never takes the mode's own bytes for what it found there.
TEST_F(ChangedPlaces, APlaceThatCannotBeWrittenOnceKeepsTheGamesBytesAsFound) {
    auto on = [] { return sim::CameraFloatA() == 0.5f; };
    for (bool onLeaving : {false, true})
        for (int edition : {sim::kEdition10, sim::kEdition11}) {
            SCOPED_TRACE(
                std::string(onLeaving ? "refused when the mode leaves" : "refused when the mode enters") +
                (edition == sim::kEdition10 ? ", 1.0" : ", 1.1"));
            TearDown();
            Load(edition, [] {});
            const uint32_t entry =
                edition == sim::kEdition10 ? 0x493329 : 0x4933E9; // 74 05, the mode's 90 90
            Zoom(4.0f);
            if (!onLeaving) sim::RefuseProtection(entry);
            Zoom(1.0f);
            ASSERT_TRUE(on());
            EXPECT_EQ(sim::GetU16(entry), onLeaving ? 0x9090 : 0x0574);
            if (onLeaving) sim::RefuseProtection(entry);
            Zoom(4.0f);
            ASSERT_FALSE(on());
            EXPECT_EQ(sim::GetU16(entry), onLeaving ? 0x9090 : 0x0574) << "not written";
            const char* when = onLeaving ? "leaving" : "entering";
            EXPECT_TRUE(
                Logged(std::string(when) +
                       " first-person mode: the game's code was not changed everywhere: the game's memory "
                       "could not be made writable"));
            sim::RefuseProtection(0); // the page can be written again
            for (int round = 0; round < 2; ++round) {
                Zoom(4.0f);
                Zoom(1.0f);
                ASSERT_TRUE(on());
                EXPECT_EQ(sim::GetU16(entry), 0x9090) << "the mode's bytes";
                Zoom(4.0f);
                ASSERT_FALSE(on());
                EXPECT_EQ(sim::GetU16(entry), 0x0574) << "the game's bytes back, round " << round;
            }
        }
}

// Every byte of every instruction first-person mode patches, as the simulator lays them (not as the
// plug-in's tables say them), changed by another plug-in to a byte that makes no hook of it: before the
// mode first comes on, after it was on once, or while it is on. The mode stays off with the line that
// shows the instruction as it stands and as the game has it (after the line that leaving left it, with
// what the mode had made of it), and comes on once the byte is what it was again.
class EveryByte : public ChangedPlaces, public ::testing::WithParamInterface<int> {};

TEST_P(EveryByte, OfEveryPlaceOfTheModeIsJudged) {
    auto on = [] { return sim::CameraFloatA() == 0.5f; }; // the camera skip site may be the changed one
    enum class When { BeforeTheModeIsOn, AfterItWasOn, WhileItIsOn };
    const int edition = GetParam();
    sim::LayHostImage(edition);
    for (const sim::LaidInstruction& instruction : sim::PatchedInstructions())
        for (uint32_t offset = 0; offset < instruction.length; ++offset)
            for (When when : {When::BeforeTheModeIsOn, When::AfterItWasOn, When::WhileItIsOn}) {
                const uint32_t at = instruction.at + offset;
                const int length = static_cast<int>(instruction.length);
                static const char* const kWhen[] = {"", ", after the mode was on", ", while the mode is on"};
                char what[80];
                std::snprintf(what, sizeof what, "%s: 0x%08X, byte %u%s",
                              edition == sim::kEdition10 ? "1.0" : "1.1", instruction.at, offset,
                              kWhen[static_cast<int>(when)]);
                SCOPED_TRACE(what);
                TearDown();
                Load(edition, [] {});
                const std::string game = host_bytes::Hex(instruction.at, length);
                if (when != When::BeforeTheModeIsOn) {
                    Zoom(4.0f);
                    Zoom(1.0f);
                    ASSERT_TRUE(on());
                }
                if (when == When::AfterItWasOn) {
                    Zoom(4.0f);
                    ASSERT_FALSE(on());
                }
                const std::string before = host_bytes::Hex(instruction.at, length); // the mode's, while on
                const uint8_t was = sim::GetU8(at);
                // A byte that starts no hook form.
                auto opcode = [](uint8_t b) {
                    return b == 0xE8 || b == 0xE9 || b == 0xEB || b == 0xFF || b == 0x68;
                };
                uint8_t changed = static_cast<uint8_t>(was ^ 0x01);
                for (uint8_t flip = 2; opcode(changed); ++flip)
                    changed = static_cast<uint8_t>(was ^ flip);
                sim::PutU8(at, changed);
                auto line = [&](const std::string& expected, const char* consequence) {
                    char text[240];
                    std::snprintf(
                        text, sizeof text,
                        "at 0x%08X the game's code has %s where %s was, changed by another plug-in: %s",
                        instruction.at, host_bytes::Hex(instruction.at, length).c_str(), expected.c_str(),
                        consequence);
                    return std::string(text);
                };
                if (when == When::WhileItIsOn) {
                    Zoom(4.0f);
                    EXPECT_FALSE(on());
                    EXPECT_TRUE(Logged(line(before, "left as it is on leaving first-person mode")))
                        << line(before, "left as it is on leaving first-person mode");
                }
                Zoom(4.0f);
                Zoom(1.0f);
                EXPECT_FALSE(on());
                EXPECT_EQ(sim::GetU8(at), changed) << "left as it is";
                const char* refused =
                    "first-person mode stays off while it is there (the game's camera stays)";
                EXPECT_TRUE(Logged(line(game, refused))) << line(game, refused);
                sim::PutU8(at, was);
                Zoom(1.0f);
                EXPECT_TRUE(on()) << "on once the byte is what it was again";
                Zoom(4.0f);
                EXPECT_EQ(host_bytes::Hex(instruction.at, length), game) << "the game's bytes";
            }
}

INSTANTIATE_TEST_SUITE_P(Editions, EveryByte, ::testing::Values(sim::kEdition10, sim::kEdition11),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param); });

} // namespace
