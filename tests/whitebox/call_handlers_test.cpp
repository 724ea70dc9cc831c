// The handlers of the host's animation call sites, called through the host's own call
// instructions, in and out of first-person mode, for the player's instance and another.
#include "anim_fixture.h"
#include "animation/call_handlers.h"
#include "animation/jump_handlers.h"
#include "kit/call_chain.h"
#include "kit/call_sites.h"
#include "kit/host_call.h"
#include "kit/patch.h"
#include "sim/host/map.h"
#include "sim/host/routines.h"
#include "sim/host/sites.h"
#include "tests/reload_pairs.h"

namespace {

using animtest::AnimHost;
using animtest::Bits;

// Points the host's call instructions at the plug-in's handlers and then runs the pieces of host
// code that hold them, so the patched call and the passing of arguments are tested along with each
// handler. The fixture patches the sites first and loads the custom set last. A test puts
// associations on a clump, makes the call, and reads from sim::Anim what the host's own functions
// last received. It then clears the clump, so that the next round starts empty. Only the check of
// vt::ReloadAnimFor needs no host.
constexpr uint32_t kPartial = 0x10;

class CallSites : public AnimHost {
  protected:
    void SetUp() override {
        AnimHost::SetUp();
        for (vt::Status (*redirect)() : {vt::RedirectSkipPlayerBlend, vt::RedirectAddThrowAnimation,
                                         vt::RedirectStrongestStandardPartial, vt::RedirectStandardPartialAt,
                                         vt::RedirectFindThrowAssociation, vt::RedirectBlendCustomAnimation,
                                         vt::RedirectAddCustomAnimation})
            ASSERT_EQ(redirect(), vt::Status::Ok);
        LoadSet();
    }
    static uint32_t Blend(uint32_t piece, uint32_t clump, int32_t group, int32_t id, float delta) {
        return vt::CallCdecl<uint32_t>(piece, clump, group, id, delta);
    }
    static uint32_t Add(uint32_t piece, uint32_t clump, int32_t group, int32_t id) {
        return vt::CallCdecl<uint32_t>(piece, clump, group, id);
    }
};

struct Who {
    const char* name;
    bool mode;
    bool player;
};
// All four combinations of mode and character. Handlers that serve only the player in first-person
// mode must act on the first and pass the other three on.
const Who kWho[] = {{"PlayerInMode", true, true},
                    {"OtherInMode", true, false},
                    {"PlayerOutOfMode", false, true},
                    {"OtherOutOfMode", false, false}};

TEST_F(CallSites, SkipPlayerBlendSkipsOnlyThePlayerInMode) {
    for (const Who& w : kWho)
        for (int site = 0; site < 2; ++site) {
            vt::ModeState.active = w.mode;
            const uint32_t clump = w.player ? Clump() : Other();
            // The counter is kept over the whole test, so only its change tells whether this call
            // reached the host.
            const int before = sim::Anim.blendCalls;
            const uint32_t r = Blend(sim::Pieces.skipPlayerBlend[site], clump, 3, 40, 4.0f);
            if (w.mode && w.player) {
                EXPECT_EQ(r, 0u) << w.name;
                EXPECT_EQ(sim::Anim.blendCalls, before) << w.name;
            } else {
                ASSERT_EQ(sim::Anim.blendCalls, before + 1) << w.name;
                EXPECT_EQ(r, sim::AssociationById(clump, 40));
                // The host's arguments are recorded as raw 32-bit words, so the float is compared
                // by its bits: 4.0 is 0x40800000.
                const uint32_t expected[4] = {clump, 3, 40, Bits(4.0f)};
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(sim::Anim.lastBlend[i], expected[i]) << w.name << i;
            }
            // Otherwise animation 40 from the first site would still be on the clump when the
            // second is tried.
            sim::ClearAssociations(clump);
        }
}

TEST_F(CallSites, ThrowsUseTheCustomOnesForThePlayerInMode) {
    struct Case {
        int32_t requested, custom;
    };
    // 53 has a custom throw of its own, 224. 7 stands for the other ids, which get 225 just as 54
    // does.
    for (const Who& w : kWho)
        for (const Case c : {Case{53, 224}, Case{54, 225}, Case{7, 225}}) {
            vt::ModeState.active = w.mode;
            const uint32_t clump = w.player ? Clump() : Other();
            const uint32_t r = Add(sim::Pieces.addThrowAnimation, clump, 0, c.requested);
            const bool custom = w.mode && w.player;
            EXPECT_EQ(sim::Anim.lastAdd[1], custom ? 25u : 0u) << w.name;
            EXPECT_EQ(static_cast<int32_t>(sim::Anim.lastAdd[2]), custom ? c.custom : c.requested) << w.name;
            // The host's look-up of its throw (id 54) finds the custom underarm throw instead.
            const uint32_t found = vt::CallCdecl<uint32_t>(sim::Pieces.findThrow, clump, 54);
            EXPECT_EQ(sim::Anim.lastGet[1], custom ? 225u : 54u) << w.name;
            // Asking AssociationById for the expected value keeps this right when the id was not
            // added, as after a request for 53, which puts neither 54 nor 225 on the clump.
            EXPECT_EQ(found, sim::AssociationById(clump, custom ? 225 : 54)) << w.name;
            EXPECT_EQ(r, sim::AssociationById(clump, custom ? c.custom : c.requested)) << w.name;
            sim::ClearAssociations(clump);
        }
}

// The game's routines at the two look-up sites answer by rules of their own (the simulator's keeps the
// last of equal blend amounts and counts positions over partial associations only): Vantorel answers
// in their place, and they are not run.
TEST_F(CallSites, StrongestStandardPartialIgnoresCustomAndFullBody) {
    const int gameRuns = sim::Routines.strongestPartial.count;
    for (bool mode : {false, true}) {
        vt::ModeState.active = mode;
        sim::AppendAssociation(Clump(), 205, 530, 0.9f, 0.0f);
        sim::AppendAssociation(Clump(), 2, 0, 1.0f, 0.0f);
        const uint32_t a = sim::AppendAssociation(Clump(), 30, kPartial, 0.5f, 0.0f);
        sim::AppendAssociation(Clump(), 31, kPartial, 0.5f, 0.0f);
        EXPECT_EQ(vt::CallCdecl<uint32_t>(sim::Pieces.strongestStandard, Clump()), a);
        sim::ClearAssociations(Clump());
        sim::AppendAssociation(Clump(), 231, 536, 1.0f, 0.0f);
        EXPECT_EQ(vt::CallCdecl<uint32_t>(sim::Pieces.strongestStandard, Clump()), 0u);
        // 199 is the host's last id, 200 the first custom one.
        sim::AppendAssociation(Clump(), 200, kPartial, 0.9f, 0.0f);
        const uint32_t last = sim::AppendAssociation(Clump(), 199, kPartial, 0.1f, 0.0f);
        EXPECT_EQ(vt::CallCdecl<uint32_t>(sim::Pieces.strongestStandard, Clump()), last);
        sim::ClearAssociations(Clump());
    }
    EXPECT_EQ(sim::Routines.strongestPartial.count, gameRuns);
}

TEST_F(CallSites, StandardPartialAtCountsEveryAssociation) {
    // [full-body, partial 30] on one instance, [partial 205, partial 30, partial 199, partial 200] on
    // the other: 199 is the host's last id, 200 the first custom one.
    sim::AppendAssociation(Other(), 2, 0, 1.0f, 0.0f);
    const uint32_t partial30 = sim::AppendAssociation(Other(), 30, kPartial, 1.0f, 0.0f);
    sim::AppendAssociation(Clump(), 205, 530, 1.0f, 0.0f);
    const uint32_t partialB = sim::AppendAssociation(Clump(), 30, kPartial, 1.0f, 0.0f);
    const uint32_t partial199 = sim::AppendAssociation(Clump(), 199, kPartial, 1.0f, 0.0f);
    sim::AppendAssociation(Clump(), 200, kPartial, 1.0f, 0.0f);
    struct At {
        uint32_t clump;
        int32_t n;
        uint32_t expected;
    };
    const int gameRuns = sim::Routines.partialAt.count;
    for (const At a : {At{Other(), 0, 0}, At{Other(), 1, partial30}, At{Other(), 2, 0}, At{Other(), -1, 0},
                       At{Clump(), 0, 0}, At{Clump(), 1, partialB}, At{Clump(), 2, partial199},
                       At{Clump(), 3, 0}, At{Clump(), 5, 0}})
        EXPECT_EQ(vt::CallCdecl<uint32_t>(sim::Pieces.standardPartialAt, a.clump, a.n), a.expected) << a.n;
    EXPECT_EQ(sim::Routines.partialAt.count, gameRuns);
}

TEST_F(CallSites, BlendCustomForwardsHostIdsAndStartsCustomOnes) {
    vt::ModeState.active = true;
    for (int site = 0; site < 8; ++site) {
        // 199: the host's own, forwarded with all four arguments.
        const int blends = sim::Anim.blendCalls, adds = sim::Anim.addCalls;
        Blend(sim::Pieces.blendCustom[site], Other(), 7, 199, 2.5f);
        ASSERT_EQ(sim::Anim.blendCalls, blends + 1);
        const uint32_t expected[4] = {Other(), 7, 199, Bits(2.5f)};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sim::Anim.lastBlend[i], expected[i]) << site;
        EXPECT_EQ(sim::Anim.addCalls, adds);

        // 214 while idle_pistol is strongest: the idle ends and 214 is added from group 25.
        const uint32_t idle = sim::AppendAssociation(Clump(), 200, 530, 1.0f, 0.0f);
        // The group 3 and the delta 9.0 asked for here are dropped: the animation is added from
        // group 25, and the host's blend is not called a second time.
        const uint32_t r = Blend(sim::Pieces.blendCustom[site], Clump(), 3, 214, 9.0f);
        EXPECT_EQ(sim::Anim.blendCalls, blends + 1);
        EXPECT_EQ(sim::Anim.lastAdd[1], 25u);
        EXPECT_EQ(sim::Anim.lastAdd[2], 214u);
        EXPECT_EQ(r, sim::AssociationById(Clump(), 214));
        // Only the bit 0x4 is added; the stance keeps its other flags.
        EXPECT_EQ(sim::GetU32(idle + sim::kAssocFlags), 530u | 0x4);
        // The bits of -1000.0, a steep negative delta that takes the old stance's weight away.
        EXPECT_EQ(Bits(sim::GetF32(idle + sim::kAssocBlendDelta)), 0xC47A0000u);
        sim::ClearAssociations(Clump());

        // An action animation as the strongest custom one is left alone.
        const uint32_t action = sim::AppendAssociation(Clump(), 213, 536, 1.0f, 0.0f);
        // The new stance is still started. Only the ending of the animation already playing is
        // left out.
        Blend(sim::Pieces.blendCustom[site], Clump(), 0, 200, 1.0f);
        EXPECT_EQ(sim::Anim.lastAdd[2], 200u);
        EXPECT_EQ(sim::GetU32(action + sim::kAssocFlags), 536u);
        sim::ClearAssociations(Clump());
    }
}

TEST_F(CallSites, AddCustomForwardsHostIdsAndStartsCustomOnes) {
    // Custom ids are started from group 25 in and out of first-person mode alike: this handler
    // depends on the id, not on the mode.
    for (bool mode : {false, true}) {
        vt::ModeState.active = mode;
        Add(sim::Pieces.addCustom, Clump(), 4, 199);
        EXPECT_EQ(sim::Anim.lastAdd[1], 4u);
        EXPECT_EQ(sim::Anim.lastAdd[2], 199u);
        const uint32_t idle = sim::AppendAssociation(Clump(), 203, 530, 1.0f, 0.0f);
        Add(sim::Pieces.addCustom, Clump(), 4, 230);
        EXPECT_EQ(sim::Anim.lastAdd[1], 25u);
        EXPECT_EQ(sim::Anim.lastAdd[2], 230u);
        EXPECT_EQ(sim::GetU32(idle + sim::kAssocFlags), 530u | 0x4);
        sim::ClearAssociations(Clump());
    }
}

TEST_F(CallSites, IdsBeyondTheGroupGoToTheHostAsAsked) {
    // 232 lies just past 231, the highest custom id used in these tests. -1 checks the other end,
    // where a test for an upper limit alone would let it through as custom.
    for (int32_t id : {232, -1}) {
        // Group 25 has no entry for them: the call reaches the host with the host's group, and
        // the stance playing is not ended.
        const uint32_t idle = sim::AppendAssociation(Clump(), 200, 530, 1.0f, 0.0f);
        Blend(sim::Pieces.blendCustom[0], Clump(), 0, id, 1.0f);
        EXPECT_EQ(sim::Anim.lastBlend[1], 0u);
        EXPECT_EQ(sim::Anim.lastBlend[2], static_cast<uint32_t>(id));
        Add(sim::Pieces.addCustom, Clump(), 0, id);
        EXPECT_EQ(sim::Anim.lastAdd[1], 0u);
        EXPECT_EQ(sim::Anim.lastAdd[2], static_cast<uint32_t>(id));
        // Checked after both calls, so neither of them may have set the ending bit 0x4 on the
        // stance.
        EXPECT_EQ(sim::GetU32(idle + sim::kAssocFlags), 530u);
        sim::ClearAssociations(Clump());
    }
}

// The two look-ups call on to another plug-in's routine that their site called and keep its answer,
// unless that is a custom animation, which the host's code never gets.
uint32_t g_otherAnswer = 0;
int g_otherCalls = 0;
__attribute__((cdecl)) uint32_t OtherLookUp(uint32_t, int32_t) {
    ++g_otherCalls;
    return g_otherAnswer;
}

TEST_F(CallSites, LookUpsCallOnAndKeepAnAnswerThatIsNoCustomAnimation) {
    const uint32_t custom = sim::AppendAssociation(Clump(), 205, 530 | kPartial, 1.0f, 0.0f);
    const uint32_t weak = sim::AppendAssociation(Clump(), 30, kPartial, 0.25f, 0.0f);
    const uint32_t strong = sim::AppendAssociation(Clump(), 31, kPartial, 0.5f, 0.0f);
    const uint32_t other = vt::CodeAddress(&OtherLookUp);
    struct Case {
        uint32_t answer;
        uint32_t strongest, at; // what the host gets from each look-up, at position 0 for the second
    };
    for (const Case c : {Case{weak, weak, weak}, Case{0, 0, 0}, Case{custom, strong, 0}}) {
        g_otherAnswer = c.answer;
        g_otherCalls = 0;
        EXPECT_EQ(vt::StrongestStandardPartial(other, Clump()), c.strongest);
        EXPECT_EQ(vt::StandardPartialAt(other, Clump(), 0), c.at);
        EXPECT_EQ(g_otherCalls, 2);
    }
    // Where the site called the game's routine (none to call on to), the handlers answer themselves.
    g_otherCalls = 0;
    EXPECT_EQ(vt::StrongestStandardPartial(0, Clump()), strong);
    EXPECT_EQ(vt::StandardPartialAt(0, Clump(), 0), 0u);
    EXPECT_EQ(vt::StandardPartialAt(0, Clump(), 1), weak);
    EXPECT_EQ(g_otherCalls, 0);
}

TEST(ReloadAnimFor, KnowsTheCustomPairs) {
    for (const reload_pairs::Pair& p : reload_pairs::kPairs)
        EXPECT_EQ(vt::ReloadAnimFor(p.fire), p.reload) << p.fire;
}

} // namespace
