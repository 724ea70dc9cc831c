// The first-person weapon animations in a host with the plug-in loaded: the host's animation
// set-up builds group 25 through the bytes start-up wrote, the host's weapon code runs through the
// nineteen sites every frame, and the host's destruction of its group table releases the set.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <vector>

#include <filesystem>
#include <memory>
#include <string>

#include "kit/host_call.h"
#include "scratch_dir.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/os.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/models.h"
#include "sim/world/weapons.h"

namespace {

struct Params {
    int edition;
    bool withFile;
    // Where the host keeps a model instance's animation data (HostClumpAnimOffset, set when the host
    // starts; start-up reads none of it, so the session sets it before the first frame).
    uint32_t animDataOffset = sim::kStartClumpAnimOffset;
};

class WeaponAnims : public ::testing::TestWithParam<Params> {
  protected:
    void SetUp() override {
        if (GetParam().withFile) sim::WriteTestAnimationFile();
        session_ = std::make_unique<sim::Session>(GetParam().edition);
        ASSERT_TRUE(session_->Loaded()) << session_->Error();
        if (GetParam().animDataOffset != sim::kStartClumpAnimOffset)
            sim::SetClumpAnimOffset(GetParam().animDataOffset);
        vt::CallCdecl<void>(sim::Pieces.animSetup); // the host's animation set-up, once at its start
    }
    // The host destroys its group table when it shuts down, which releases the set.
    void TearDown() override {
        sim::DestroyGroupTable();
        session_.reset();
    }
    // One host frame of 16 ms with these writes by the host's camera code.
    static void Frame(const sim::CameraWrites& w = {}) {
        sim::CameraNext = w;
        sim::RunFrame(16);
    }
    static uint32_t Player() { return sim::World.player; }
    static uint32_t Clump() { return sim::World.playerClump; }
    static bool AnyCustomPlaying() {
        for (uint32_t clump : {sim::World.playerClump, sim::World.otherClump})
            for (uint32_t a = sim::FirstAssociation(clump); a != 0; a = sim::NextAssociation(a))
                if (static_cast<int32_t>(sim::GetU32(a + sim::kAssocAnimId)) >= 200) return true;
        return false;
    }
    ScratchDir dir_; // the host's working folder, made before the session
    std::unique_ptr<sim::Session> session_;
};

TEST_P(WeaponAnims, SetUpBuildsGroup25ThroughTheStartUpWrites) {
    ASSERT_EQ(sim::GroupTableCount(), 26u); // the count the host read from 0x403903
    const uint32_t entry25 = sim::GroupTable() + 200;
    // The host's loader and finders use the store the seven references name: the plug-in's block.
    EXPECT_NE(sim::AnimationStore(), 0u);
    EXPECT_NE(sim::AnimationStore(), sim::HostOwnAnimationStore());
    EXPECT_EQ(sim::GetU32(sim::HostOwnAnimationStore()), 0u);
    if (!GetParam().withFile) {
        EXPECT_EQ(sim::GetU32(entry25), 0u);
        EXPECT_EQ(sim::Anim.templatesConstructed, 0);
        return;
    }
    const uint32_t entries = sim::GetU32(entry25);
    ASSERT_NE(entries, 0u);
    EXPECT_EQ(sim::GetU32(entry25 + 4), 232u);
    EXPECT_STREQ(sim::At<const char>(sim::GetU32(entries + 200 * 64 + sim::kTemplateAnimation)),
                 "idle_pistol");
    EXPECT_STREQ(sim::At<const char>(sim::GetU32(entries + 231 * 64 + sim::kTemplateAnimation)),
                 "punch_left");
    EXPECT_EQ(sim::GetU32(entries + 212 * 64 + sim::kTemplateFlags), 530u);
    EXPECT_EQ(sim::GetU32(entries + 213 * 64 + sim::kTemplateFlags), 536u);

    // A second set-up call leaves the set as it is.
    vt::CallCdecl<void>(sim::Pieces.animSetup);
    EXPECT_EQ(sim::GetU32(entry25), entries);
    EXPECT_EQ(sim::Anim.filesLoaded, 1);

    // The host destroys its table through the destructor it reads from 0x4033F2.
    sim::DestroyGroupTable();
    EXPECT_EQ(sim::Anim.groupDestructs, 25);
    EXPECT_EQ(sim::Anim.templatesDestroyed, 32);
}

TEST_P(WeaponAnims, OutOfModeTheHostsOwnAnimationsPlay) {
    sim::SetWeapon(Player(), 1, 2); // pistol
    sim::WeaponControl& control = sim::ControlOf(Player());
    const sim::WeaponLog& log = sim::LogOf(Player());
    for (int f = 0; f < 3; ++f)
        sim::RunFrame(16);
    control.fire = true;
    sim::RunFrame(16);
    EXPECT_EQ(log.firedId, 49);
    const uint32_t fire = sim::AssociationById(Clump(), 49);
    ASSERT_NE(fire, 0u);
    EXPECT_EQ(sim::GetU32(fire + sim::kAssocGroup), 0u);
    for (int f = 0; f < 40; ++f)
        sim::RunFrame(16); // the fire animation plays out and fades
    control.reload = true;
    sim::RunFrame(16);
    EXPECT_EQ(log.reloadId, 57); // asked through the reload site
    EXPECT_NE(sim::AssociationById(Clump(), 57), 0u);
    // The host's aim blend is not skipped outside the mode.
    control.aim = true;
    sim::RunFrame(16);
    EXPECT_NE(sim::AssociationById(Clump(), 40), 0u);
    control.aim = false;

    // Every weapon fires its own host animation; the host's tests see their own ids.
    struct Case {
        int32_t type;
        int32_t fired;
    };
    for (const Case c : {Case{1, 47}, Case{3, 50}, Case{10, 55}, Case{12, 56}, Case{0, 45}}) {
        sim::ClearAssociations(Clump());
        sim::SetWeapon(Player(), 1, c.type);
        control.fire = true;
        sim::RunFrame(16);
        EXPECT_EQ(log.firedId, c.fired) << c.type;
    }
    control.release = true;
    sim::SetWeapon(Player(), 1, 10);
    control.fire = true;
    sim::RunFrame(16);
    sim::RunFrame(16);
    EXPECT_EQ(log.grenadeThrown, 1);
    EXPECT_EQ(sim::Anim.lastAdd[2], 53u);
    EXPECT_FALSE(AnyCustomPlaying());
    // Outside the steps the host's table holds its own values.
    EXPECT_EQ(sim::GetU32(sim::WeaponInfo(2) + sim::kInfoAnimId), 49u);
    EXPECT_EQ(sim::GetU32(sim::kRightPunchAnim()), 45u);
}

// The strongest association of the player with an id of 200 or more, 0 for none.
uint32_t StrongestCustom() {
    uint32_t best = 0;
    float amount = 0.0f;
    for (uint32_t a = sim::FirstAssociation(sim::World.playerClump); a != 0; a = sim::NextAssociation(a))
        if (static_cast<int32_t>(sim::GetU32(a + sim::kAssocAnimId)) >= 200 &&
            sim::GetF32(a + sim::kAssocBlendAmount) > amount)
            best = a, amount = sim::GetF32(a + sim::kAssocBlendAmount);
    return best;
}
int32_t IdOf(uint32_t a) {
    return a == 0 ? -1 : static_cast<int32_t>(sim::GetU32(a + sim::kAssocAnimId));
}

TEST_P(WeaponAnims, InFirstPersonThePistolIdlesSprintsFiresAndReloads) {
    const bool set = GetParam().withFile;
    sim::SetWeapon(Player(), 1, 2); // pistol
    sim::WeaponControl& control = sim::ControlOf(Player());
    const sim::WeaponLog& log = sim::LogOf(Player());
    Frame({.zoom = 4.0f});
    Frame({.zoom = 1.0f}); // first-person mode is entered in this frame's camera step
    ASSERT_EQ(sim::GetU8(0x459A6B), 0xE9);
    control.aim = true;
    sim::ControlOf(sim::World.other).aim = true;
    for (int f = 0; f < 4; ++f)
        Frame();
    // The host's aim pose is skipped for the player, so nothing stops the stance.
    EXPECT_EQ(sim::AssociationById(Clump(), 40), 0u);
    EXPECT_NE(sim::AssociationById(sim::World.otherClump, 41), 0u); // another character keeps its own
    if (!set) {
        // Without the set nothing custom is ever asked for, and the host's own weapon code goes on.
        control.fire = true;
        Frame();
        EXPECT_EQ(log.firedId, 49);
        control.reload = true;
        Frame();
        EXPECT_EQ(log.reloadId, 57);
        for (int f = 0; f < 20; ++f)
            Frame();
        EXPECT_FALSE(AnyCustomPlaying());
        Frame({.zoom = 4.0f});
        EXPECT_EQ(sim::GetU8(0x459A6B), 0x89);
        return;
    }
    const uint32_t idle = StrongestCustom();
    ASSERT_EQ(IdOf(idle), 200);
    EXPECT_EQ(sim::GetU32(idle + sim::kAssocGroup), 25u);
    const int addsAfterIdle = sim::Anim.addCalls;
    for (int f = 0; f < 4; ++f)
        Frame();
    EXPECT_EQ(sim::Anim.addCalls, addsAfterIdle); // a stance is not restarted while it is the strongest

    // Sprinting: the host's full-body sprint takes over, the sprint stance replaces the idle one.
    control.sprint = true;
    for (int f = 0; f < 12; ++f)
        Frame();
    EXPECT_EQ(IdOf(StrongestCustom()), 210);
    EXPECT_EQ(sim::AssociationById(Clump(), 200), 0u); // ended and removed by the host

    // Firing: the host takes 213 from its table inside the step, the stance ends first.
    control.sprint = false;
    for (int f = 0; f < 12; ++f)
        Frame();
    EXPECT_EQ(IdOf(StrongestCustom()), 200);
    control.fire = true;
    Frame();
    EXPECT_EQ(log.firedId, 213);
    const uint32_t fire = sim::AssociationById(Clump(), 213);
    ASSERT_NE(fire, 0u);
    EXPECT_EQ(sim::GetU32(fire + sim::kAssocGroup), 25u);
    const uint32_t endedIdle = sim::AssociationById(Clump(), 200);
    ASSERT_NE(endedIdle, 0u); // the host removes it in its next blend step
    EXPECT_EQ(sim::GetU32(endedIdle + sim::kAssocFlags) & 0x4, 0x4u);
    EXPECT_EQ(sim::GetF32(endedIdle + sim::kAssocBlendDelta), -1000.0f);
    // Outside the step the host's table is its own again.
    EXPECT_EQ(sim::GetU32(sim::WeaponInfo(2) + sim::kInfoAnimId), 49u);

    // The fire animation plays out, fades, is hurried out, and the idle stance is back at once.
    for (int f = 0; f < 40 && IdOf(StrongestCustom()) != 200; ++f)
        Frame();
    EXPECT_EQ(IdOf(StrongestCustom()), 200);
    ASSERT_EQ(sim::AssociationById(Clump(), 213), fire); // still fading when the stance came back
    EXPECT_EQ(sim::GetF32(fire + sim::kAssocBlendDelta), -1000.0f);
    EXPECT_EQ(sim::GetU32(fire + sim::kAssocFlags), 536u | 0x4); // the host's own end-of-play mark

    // Reloading: the reload site gives the custom reload of the custom fire animation.
    control.reload = true;
    Frame();
    EXPECT_EQ(log.reloadId, 214);
    const uint32_t reload = sim::AssociationById(Clump(), 214);
    ASSERT_NE(reload, 0u);
    EXPECT_EQ(sim::GetU32(reload + sim::kAssocGroup), 25u);

    // Leaving the mode ends the strongest custom animation, whichever set it belongs to.
    Frame({.zoom = 4.0f});
    EXPECT_EQ(sim::GetU8(0x459A6B), 0x89);
    EXPECT_EQ(sim::GetU32(reload + sim::kAssocFlags) & 0x4, 0x4u);
    for (int f = 0; f < 40; ++f)
        Frame();
    control.fire = true;
    Frame();
    EXPECT_EQ(log.firedId, 49);
}

// Every field of the host's weapon table and both punch words hold the host's own values.
void ExpectHostWeaponValues() {
    for (int t = 0; t < sim::kWeaponTypes; ++t) {
        const uint32_t info = sim::WeaponInfo(t);
        EXPECT_EQ(static_cast<int32_t>(sim::GetU32(info + sim::kInfoAnimId)), sim::HostAnimIdOf(t)) << t;
        EXPECT_EQ(static_cast<int32_t>(sim::GetU32(info + sim::kInfoAnimId2)), sim::HostAnimId2Of(t)) << t;
        EXPECT_EQ(sim::GetF32(info + sim::kInfoLoopStart), sim::HostLoopStartOf(t)) << t;
        EXPECT_EQ(sim::GetF32(info + sim::kInfoLoopEnd), sim::HostLoopEndOf(t)) << t;
        EXPECT_EQ(sim::GetF32(info + sim::kInfoFirePoint), sim::HostFirePointOf(t)) << t;
    }
    EXPECT_EQ(sim::GetU32(sim::kRightPunchAnim()), 45u);
    EXPECT_EQ(sim::GetU32(sim::kLeftPunchAnim()), 70u);
}

// The host processes the other character inside the player's step, through the same class table
// entries: the host's values are whole afterwards, in and out of the mode, and inside the outer step
// the player still fires the first-person animation after the inner step has returned.
TEST_P(WeaponAnims, NestedCharacterStepsLeaveTheHostsValuesAsTheyFoundThem) {
    const bool set = GetParam().withFile;
    sim::SetWeapon(Player(), 1, 2); // pistol
    sim::WeaponControl& control = sim::ControlOf(Player());
    const sim::WeaponLog& log = sim::LogOf(Player());
    auto expectHostValues = [] {
        ExpectHostWeaponValues();
        EXPECT_EQ(sim::GetU8(sim::Models.player.headFlags), sim::kStartHeadFlags);
        EXPECT_EQ(sim::GetF32(sim::Models.player.scaledValue), sim::kStartScaledValue);
    };
    sim::Nesting = {Player(), sim::World.other};
    for (int f = 0; f < 2; ++f)
        Frame();
    SCOPED_TRACE("mode off");
    expectHostValues();

    Frame({.zoom = 4.0f});
    Frame({.zoom = 1.0f});
    ASSERT_EQ(sim::GetU8(0x459A6B), 0xE9);
    for (int f = 0; f < 3; ++f)
        Frame();
    {
        SCOPED_TRACE("mode on");
        expectHostValues();
        EXPECT_EQ(sim::HeadMethodSeen.playerHeadFlags, 0) << "hidden for the whole outer call";
        EXPECT_EQ(sim::ScaleMethodSeen.playerScaledValue, sim::kStartScaledValue * 1.8f);
        control.fire = true;
        Frame();
        EXPECT_FALSE(control.fire) << "fired";
        EXPECT_EQ(log.firedId, set ? 213 : 49);
        expectHostValues();
    }

    // Plain steps again: each still swaps in and out.
    sim::Nesting = {};
    Frame();
    sim::ClearAssociations(Clump()); // nothing left playing that would keep the weapon busy
    sim::SetWeapon(Player(), 1, 3);  // uzi
    control.fire = true;
    Frame();
    EXPECT_FALSE(control.fire) << "fired";
    EXPECT_EQ(log.firedId, set ? 215 : 50);
    EXPECT_EQ(sim::HeadMethodSeen.playerHeadFlags, 0);
    EXPECT_EQ(sim::ScaleMethodSeen.playerScaledValue, sim::kStartScaledValue * 1.8f);
    SCOPED_TRACE("plain steps");
    expectHostValues();
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, WeaponAnims,
                         ::testing::Values(Params{sim::kEdition10, true}, Params{sim::kEdition11, true},
                                           Params{sim::kEdition10, false}, Params{sim::kEdition11, false},
                                           Params{sim::kEdition10, true, 0x84}),
                         [](const auto& p) {
                             return std::string(p.param.edition == sim::kEdition11 ? "v11" : "v10") +
                                    (p.param.withFile ? "_WithFile" : "_FileAbsent") +
                                    (p.param.animDataOffset != sim::kStartClumpAnimOffset ? "_AnimDataAt0x84"
                                                                                          : "");
                         });

// The host's loader is only handed a file it can open: without one (the simulated loader would stop
// the session if handed a path it cannot open) the set is not built and the host's own animations
// stay.
struct MissingFile {
    const char* what;
    void (*lay)(); // what the working folder holds
};

const MissingFile kMissingFiles[] = {
    {"no ANIM folder", [] {}},
    {"an empty ANIM folder", [] { std::filesystem::create_directory("ANIM"); }},
    {"a folder in the file's place", [] { std::filesystem::create_directories("ANIM/FPS.IFP"); }},
    {"the file beside the folder",
     [] {
         sim::WriteTestAnimationFile();
         std::filesystem::rename("ANIM/FPS.IFP", "FPS.IFP");
     }},
};

class AnimationFileMissing : public ::testing::TestWithParam<std::tuple<int, MissingFile>> {};

TEST_P(AnimationFileMissing, TheHostsLoaderIsNotCalledAndTheSetNotBuilt) {
    const auto [edition, missing] = GetParam();
    ScratchDir dir;
    missing.lay();
    sim::Session session(edition);
    ASSERT_TRUE(session.Loaded()) << session.Error();
    vt::CallCdecl<void>(sim::Pieces.animSetup);
    EXPECT_EQ(sim::Anim.filesLoaded, 0) << missing.what;
    EXPECT_EQ(sim::GetU32(sim::GroupTable() + 200), 0u) << missing.what;
    EXPECT_EQ(sim::Anim.templatesConstructed, 0) << missing.what;
    // The file put in place later is read at the next set-up.
    std::error_code ignored;
    std::filesystem::remove_all("ANIM", ignored);
    sim::WriteTestAnimationFile();
    vt::CallCdecl<void>(sim::Pieces.animSetup);
    EXPECT_EQ(sim::Anim.filesLoaded, 1) << missing.what;
    EXPECT_NE(sim::GetU32(sim::GroupTable() + 200), 0u) << missing.what;
    sim::DestroyGroupTable();
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, AnimationFileMissing,
                         ::testing::Combine(::testing::Values(sim::kEdition10, sim::kEdition11),
                                            ::testing::ValuesIn(kMissingFiles)));

} // namespace

namespace {

bool InPlugin(uint32_t a) {
    return a < sim::kImageBegin || a >= sim::kImageEnd;
}
uint32_t Target(uint32_t site) {
    return site + 5 + sim::GetU32(site + 1);
}

// What start-up leaves in host code for the animation part, before the host runs any of it.
TEST(AnimationStartUp, WritesTheHostCodeItPromises) {
    for (int edition : {sim::kEdition10, sim::kEdition11}) {
        sim::Session session(edition);
        ASSERT_TRUE(session.Loaded()) << session.Error();
        EXPECT_EQ(sim::GetU8(0x403903), 26u);
        EXPECT_EQ(sim::GetU32(0x403911), 216u);
        EXPECT_TRUE(InPlugin(sim::GetU32(0x4033F2)));
        const uint32_t store = sim::GetU32(sim::anim::kStoreReferenceSites[0]);
        EXPECT_TRUE(InPlugin(store));
        EXPECT_EQ(store % 4, 0u);
        for (uint32_t site : sim::anim::kStoreReferenceSites)
            EXPECT_EQ(sim::GetU32(site), store) << std::hex << site;
        // The plug-in's block is zero until the host loads into it.
        for (uint32_t i = 0; i < 12008; i += 4)
            ASSERT_EQ(sim::GetU32(store + i), 0u) << i;

        // Every call site calls into the plug-in, each into an entry of its own, which calls on to what
        // that site called.
        std::vector<uint32_t> sites = {sim::map::kSkipPlayerBlendSites[0](),
                                       sim::map::kSkipPlayerBlendSites[1](),
                                       sim::map::kAddThrowAnimationSite(),
                                       sim::map::kStrongestStandardSite(),
                                       sim::map::kStandardPartialAtSite(),
                                       sim::map::kFindThrowSite(),
                                       sim::map::kAddCustomSite()};
        for (const sim::Ed& s : sim::map::kBlendCustomSites)
            sites.push_back(s());
        std::vector<uint32_t> entries;
        for (uint32_t site : sites) {
            EXPECT_EQ(sim::GetU8(site), 0xE8u) << std::hex << site;
            EXPECT_TRUE(InPlugin(Target(site))) << std::hex << site;
            entries.push_back(Target(site));
        }
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(std::unique(entries.begin(), entries.end()), entries.end()) << "one entry per site";
        // The four jump sites jump into the plug-in.
        for (const sim::Ed& s :
             {sim::kReloadSite, sim::kGrenadeStartSite, sim::kGrenadeThrowSite, sim::kBatHitSite}) {
            EXPECT_EQ(sim::GetU8(s()), 0xE9u) << std::hex << s();
            EXPECT_TRUE(InPlugin(Target(s()))) << std::hex << s();
        }
    }
}

} // namespace

namespace {

// The two look-ups of partial animations, run through the host's own call instructions at their sites
// after start-up. The game's routines there answer by rules of their own (the simulator's keeps the
// last of equal blend amounts, counts custom ids and counts positions over partial associations only):
// where a site called the game's routine, Vantorel answers in its place and the routine is not run.
// Where another plug-in's call stood at the site before Vantorel loaded, that plug-in's routine runs
// (here one that asks the game's) and its answer is kept, unless it is a custom animation.
int g_otherRuns = 0;
__attribute__((cdecl)) uint32_t OtherStrongest(uint32_t instance) {
    ++g_otherRuns;
    return vt::CallCdecl<uint32_t>(sim::map::kStrongestPartial(), instance);
}
__attribute__((cdecl)) uint32_t OtherAt(uint32_t instance, int32_t n) {
    ++g_otherRuns;
    return vt::CallCdecl<uint32_t>(sim::map::kPartialAt(), instance, n);
}

// A page of no module, as a plug-in allocates for its hooks: slot i a jump to a routine.
class HookPage {
  public:
    HookPage()
        : page_(sim::Addr(mmap(nullptr, 0x1000, PROT_READ | PROT_WRITE | PROT_EXEC,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {}
    ~HookPage() { munmap(sim::At<void>(page_), 0x1000); }
    HookPage(const HookPage&) = delete;
    HookPage& operator=(const HookPage&) = delete;
    // Another plug-in's call at `site`, into slot `i`, which jumps to `routine`.
    void CallAt(uint32_t site, int i, const void* routine) const {
        const uint32_t slot = page_ + 16 * static_cast<uint32_t>(i);
        sim::PutU8(slot, 0xE9);
        sim::PutU32(slot + 1, sim::Addr(routine) - (slot + 5));
        sim::PutU8(site, 0xE8);
        sim::PutU32(site + 1, slot - (site + 5));
    }

  private:
    uint32_t page_;
};

constexpr uint32_t kPartialFlag = 0x10;
struct Assoc {
    int32_t id;
    uint32_t flags;
    float amount;
};
struct LookUpCase {
    const char* what;
    std::vector<Assoc> list;
    int n;           // the position asked for, -1 for the strongest partial look-up
    int game, other; // the association (index in the list) the host gets, -1 for null: site of the game's
                     // routine, site of another plug-in's
};
const LookUpCase kLookUpCases[] = {
    {"[full-body, partial 30] at 0", {{2, 0, 1.0f}, {30, kPartialFlag, 1.0f}}, 0, -1, 1},
    {"[full-body, partial 30] at 1", {{2, 0, 1.0f}, {30, kPartialFlag, 1.0f}}, 1, 1, -1},
    {"[partial 205, partial 30] at 0", {{205, 530, 1.0f}, {30, kPartialFlag, 1.0f}}, 0, -1, -1},
    {"[partial 205, partial 30] at 1", {{205, 530, 1.0f}, {30, kPartialFlag, 1.0f}}, 1, 1, 1},
    {"equal blend amounts", {{30, kPartialFlag, 0.5f}, {31, kPartialFlag, 0.5f}}, -1, 0, 1},
    {"a custom one strongest", {{205, 530, 1.0f}, {30, kPartialFlag, 0.5f}}, -1, 1, 1},
    {"full-body only", {{2, 0, 1.0f}}, -1, -1, -1},
};

TEST(LookUpSites, AnswerInPlaceOfTheGamesRoutinesAndCallOnToAnotherPlugins) {
    ScratchDir dir;
    for (int edition : {sim::kEdition10, sim::kEdition11})
        for (bool another : {false, true}) {
            SCOPED_TRACE(std::string(edition == sim::kEdition10 ? "1.0, " : "1.1, ") +
                         (another ? "another plug-in's calls" : "the game's calls"));
            sim::LayHostImage(edition);
            const HookPage hooks;
            if (another) {
                hooks.CallAt(sim::map::kStrongestStandardSite(), 0,
                             reinterpret_cast<const void*>(&OtherStrongest));
                hooks.CallAt(sim::map::kStandardPartialAtSite(), 1, reinterpret_cast<const void*>(&OtherAt));
            }
            void* plugin = sim::LoadPlugin(sim::DefaultPluginPath());
            ASSERT_NE(plugin, nullptr) << sim::LoaderError();
            const uint32_t clump = sim::World.otherClump;
            for (const LookUpCase& c : kLookUpCases) {
                std::vector<uint32_t> list;
                for (const Assoc& a : c.list)
                    list.push_back(sim::AppendAssociation(clump, a.id, a.flags, a.amount, 0.0f));
                g_otherRuns = 0;
                const int gameRuns = sim::Routines.strongestPartial.count + sim::Routines.partialAt.count;
                const uint32_t answer =
                    c.n < 0 ? vt::CallCdecl<uint32_t>(sim::Pieces.strongestStandard, clump)
                            : vt::CallCdecl<uint32_t>(sim::Pieces.standardPartialAt, clump, c.n);
                const int expected = another ? c.other : c.game;
                EXPECT_EQ(answer, expected < 0 ? 0u : list[static_cast<size_t>(expected)]) << c.what;
                EXPECT_EQ(g_otherRuns, another ? 1 : 0) << c.what;
                EXPECT_EQ(sim::Routines.strongestPartial.count + sim::Routines.partialAt.count - gameRuns,
                          another ? 1 : 0)
                    << c.what << ": the game's routine runs only when another plug-in asks it";
                sim::ClearAssociations(clump);
            }
            sim::UnloadPlugin(plugin);
        }
}

} // namespace
