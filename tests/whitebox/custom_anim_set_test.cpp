// The custom animation set: group 25 as the host sees it after loading, its destruction, and the
// cases where the set cannot be built.
#include "anim_fixture.h"
#include "animation/weapon_driver.h"
#include "animation/weapon_swap.h"

namespace {

using animtest::AnimHost;

using CustomSet = AnimHost;

// A group is 8 bytes in the table: the address of its templates, then their count at offset 4. The
// set has 232 templates of 64 bytes, so that ids index them directly. Ids 0 to 199 are constructed
// but empty, and 200 to 231 carry the 32 custom animations.
TEST_F(CustomSet, GroupTwentyFiveHoldsTheBoundSet) {
    LoadSet();
    ASSERT_EQ(sim::GroupTableCount(), 26u);
    const uint32_t entries = sim::GetU32(Entry25());
    ASSERT_NE(entries, 0u);
    EXPECT_EQ(sim::GetU32(Entry25() + 4), 232u);
    // The host's array header sits in the 8 bytes before entry 0.
    EXPECT_EQ(sim::GetU32(entries - 8), 232u);
    EXPECT_EQ(sim::GetU32(entries - 4), 64u);
    for (uint32_t id = 0; id < 232; ++id) {
        const uint32_t t = entries + id * 64;
        EXPECT_EQ(sim::GetU32(t + sim::kTemplateState), sim::kTemplateConstructed) << id;
        // The unused ids still have to be constructed and hold zeros, so that a lookup by id lands
        // on a well-formed template.
        if (id < 200) {
            EXPECT_EQ(sim::GetU32(t + sim::kTemplateAnimId), 0u) << id;
            EXPECT_EQ(sim::GetU32(t + sim::kTemplateFlags), 0u) << id;
            EXPECT_EQ(sim::GetU32(t + sim::kTemplateAnimation), 0u) << id;
            continue;
        }
        EXPECT_EQ(sim::GetU32(t + sim::kTemplateAnimId), id);
        // The flags change between ids 212 and 213, so both sides of that border are covered by
        // the loop.
        EXPECT_EQ(sim::GetU32(t + sim::kTemplateFlags), id <= 212 ? 530u : 536u) << id;
        const uint32_t animation = sim::GetU32(t + sim::kTemplateAnimation);
        ASSERT_NE(animation, 0u) << id;
        // Name 0 belongs to id 200 and name 31 to id 231. The order of the name list therefore
        // decides which id plays what.
        EXPECT_STREQ(sim::At<const char>(animation), vt::CustomAnimNames[id - 200]);
    }
    EXPECT_STREQ(sim::At<const char>(sim::GetU32(entries + 200 * 64 + sim::kTemplateAnimation)),
                 "idle_pistol");
    EXPECT_STREQ(sim::At<const char>(sim::GetU32(entries + 231 * 64 + sim::kTemplateAnimation)),
                 "punch_left");
    // The binding instance was made of model 1 and destroyed again.
    EXPECT_EQ(sim::Anim.instancesCreated, 1);
    EXPECT_EQ(sim::Anim.clumpAnimInits, 1);
    EXPECT_EQ(sim::Anim.instancesDestroyed, 1);
    // The host keeps its loaded animations in the plug-in's block now, not in its own store.
    EXPECT_EQ(sim::AnimationStore(), sim::Addr(vt::AnimationStoreBlock));
    EXPECT_EQ(sim::GetU32(sim::HostOwnAnimationStore()), 0u);
    EXPECT_EQ(sim::GetU32(sim::Addr(vt::AnimationStoreBlock) + 4), 32u);
}

// The counters still show one load and 232 constructions after the second call, and the heap
// figure, taken after the first set up, must not grow.
TEST_F(CustomSet, SecondSetUpNeitherReloadsNorLeaks) {
    LoadSet();
    const uint32_t entries = sim::GetU32(Entry25());
    const size_t used = animtest::HeapInUse();
    vt::LoadCustomAnimations();
    EXPECT_EQ(sim::GetU32(Entry25()), entries);
    EXPECT_EQ(sim::Anim.filesLoaded, 1);
    EXPECT_EQ(sim::Anim.templatesConstructed, 232);
    EXPECT_EQ(animtest::HeapInUse(), used);
}

// One way of spoiling the input. A null skipName leaves no animation out, and modelDescribed tells
// whether model 1 is known to the host.
struct MissingCase {
    const char* what;
    bool writeFile;
    const char* skipName;
    const char* blockName;
    bool modelDescribed;
};

class MissingPiece : public AnimHost, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingPiece, SetIsNotBuiltAndNothingIsPlayed) {
    const MissingCase c = GetParam();
    // The file, the model's description and the group table have to be in place before loading, as
    // the load looks at them once.
    if (c.writeFile) sim::WriteTestAnimationFile(c.skipName, c.blockName);
    sim::SetCharacterModelDescribed(c.modelDescribed);
    sim::BuildGroupTable();
    vt::LoadCustomAnimations();
    EXPECT_FALSE(vt::CustomAnimSet.ready);
    EXPECT_EQ(sim::GetU32(Entry25()), 0u) << c.what;
    EXPECT_EQ(sim::GetU32(Entry25() + 4), 0u);
    EXPECT_EQ(sim::Anim.templatesConstructed, 0);
    // Equal counts rather than zero: a case may get as far as making the binding instance, but
    // must not leave one behind.
    EXPECT_EQ(sim::Anim.instancesCreated, sim::Anim.instancesDestroyed);

    // In first-person mode with a pistol: no stance is started and the host keeps its own weapon
    // values (the simulated host aborts on any animation of an empty group 25).
    vt::ModeState.active = true;
    sim::SetWeapon(Player(), 0, 2);
    vt::DriveWeaponAnimation();
    // DriveWeaponAnimation has to notice the unbuilt set by itself, before asking the host for an
    // animation.
    EXPECT_EQ(sim::Anim.addCalls, 0);
    vt::SwapInWeaponAnims();
    EXPECT_EQ(static_cast<int32_t>(sim::GetU32(sim::WeaponInfo(2) + sim::kInfoAnimId)), sim::HostAnimIdOf(2));
    EXPECT_EQ(sim::GetU32(sim::kRightPunchAnim()), 45u);
    vt::SwapOutWeaponAnims();
}

// The first and the last name are each left out in turn, which catches a search that skips either
// end of the list.
INSTANTIATE_TEST_SUITE_P(EveryPiece, MissingPiece,
                         ::testing::Values(MissingCase{"no file", false, nullptr, "fps", true},
                                           MissingCase{"no block fps", true, nullptr, "fpx", true},
                                           MissingCase{"first name missing", true, "idle_pistol", "fps",
                                                       true},
                                           MissingCase{"last name missing", true, "punch_left", "fps", true},
                                           MissingCase{"model 1 undescribed", true, nullptr, "fps", false}),
                         [](const auto& p) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "no file" becomes "no_file".
                             std::string n = p.param.what;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

using Destroy = AnimHost;

// Groups 0 and 24 are the two ends of the host's own range. Group 24 lies at byte 192 of the
// table, just before the custom group, so an off-by-one in telling them apart fails here.
TEST_F(Destroy, HostGroupsGoToTheHostsDestructor) {
    LoadSet();
    for (uint32_t group : {0u, 24u}) {
        const int before = sim::Anim.groupDestructs;
        vt::DestroyAnimGroup(sim::At<void>(sim::GroupTable() + 8 * group));
        EXPECT_EQ(sim::Anim.groupDestructs, before + 1);
        EXPECT_EQ(sim::Anim.lastGroupDestructed, sim::GroupTable() + 8 * group);
    }
    EXPECT_EQ(sim::Anim.templatesDestroyed, 0);
}

// The heap's drop when the set's block of 8 + 232 x 64 = 14,856 bytes is released: the block, and
// no more than the allocator's own bookkeeping of one block beside it.
void ExpectBlockReleased(size_t drop) {
    EXPECT_GE(drop, 14856u);
    EXPECT_LE(drop, 14856u + 16u);
}

TEST_F(Destroy, TheHostsTableDestructionReleasesTheSetOnce) {
    LoadSet();
    const uint32_t entries = sim::GetU32(Entry25());
    const size_t used = animtest::HeapInUse();
    sim::DestroyGroupTable(); // the host's code calls the destructor it finds at 0x4033F2
    ExpectBlockReleased(used - animtest::HeapInUse());
    EXPECT_EQ(sim::Anim.groupDestructs, 25);
    EXPECT_EQ(sim::Anim.templatesDestroyed, 32);
    EXPECT_EQ(sim::Anim.firstTemplateDestroyed, entries + 200 * 64);
    EXPECT_EQ(sim::Anim.lastTemplateDestroyed, entries + 231 * 64);
}

TEST_F(Destroy, CountOfTwoHundredOrLessDestroysNoneButReleases) {
    for (uint32_t count : {200u, 100u}) {
        TearDown();
        SetUp();
        LoadSet();
        sim::PutU32(Entry25() + 4, count);
        const size_t used = animtest::HeapInUse();
        sim::DestroyGroupTable();
        EXPECT_EQ(sim::Anim.templatesDestroyed, 0) << count;
        const size_t drop = used - animtest::HeapInUse();
        SCOPED_TRACE(count);
        ExpectBlockReleased(drop);
        EXPECT_EQ(sim::Anim.groupDestructs, 25);
    }
}

// With the table built but no set loaded, entry 25 is empty. It must still not be handed to the
// host's destructor.
TEST_F(Destroy, AnUnbuiltSetReleasesNothing) {
    sim::BuildGroupTable();
    const size_t used = animtest::HeapInUse();
    vt::DestroyAnimGroup(sim::At<void>(Entry25()));
    EXPECT_EQ(animtest::HeapInUse(), used);
    EXPECT_EQ(sim::Anim.groupDestructs, 0);
    EXPECT_EQ(sim::Anim.templatesDestroyed, 0);
}

} // namespace
