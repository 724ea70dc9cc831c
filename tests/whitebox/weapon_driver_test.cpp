// The weapon animation driver as a table: held weapon, movement and the associations playing
// decide which stance is started and which association is ended.
#include "anim_fixture.h"
#include "animation/associations.h"
#include "animation/weapon_driver.h"

namespace {

using animtest::AnimHost;

// The bit that sets partial associations apart from full ones here: Full() leaves it clear, while
// kStance (0x212) and kAction (0x218) both contain it.
constexpr uint32_t kPartial = 0x10;
// Neither value contains 0x4, so an ended association always shows a change of flags: 530 becomes
// 534 and 536 becomes 540.
constexpr uint32_t kStance = 530, kAction = 536;

// One association put on the clump before the driver runs; its flags and delta are also the
// baseline that the fates are checked against.
struct Assoc {
    int32_t id;
    uint32_t flags;
    float amount;
    float delta;
};
// What became of an association: ended (flag 0x4 and delta -1000), hurried (delta -1000 only) or
// left as it was.
enum class Fate { Kept, Ended, Hurried };

// One row of the table: the first fields set the scene, and added and fates say what a single
// driver call must do to it. Entries of list and fates past count are not read.
struct DriverCase {
    const char* name;
    int32_t weaponType;
    int32_t state;
    int count;
    Assoc list[3];
    int32_t added; // the stance started in group 25, -1 for none
    Fate fates[3];
};

// A full-body movement at full amount; the rows use id 2 as the one that allows a sprint stance
// and id 1 as one that does not.
constexpr Assoc Full(int32_t id) {
    return {id, 0, 1.0f, 0.0f};
}
// Ids below 213 get the stance flags, the rest the action flags, so 212 is a stance and 213 an
// action. The driver treats the two differently: it ends a wrong stance but leaves a steady action
// alone.
constexpr Assoc Custom(int32_t id, float amount = 1.0f, float delta = 0.0f) {
    return {id, id < 213 ? kStance : kAction, amount, delta};
}
constexpr Fate K = Fate::Kept, E = Fate::Ended, H = Fate::Hurried;

// Sprint rows need both id 2 and a weapon with a sprint stance: type 2 goes from 200 to 210, while
// type 1 stays at 209. Among the fading rows the limit of -8 is inclusive: -8 is hurried and a
// stance starts, -8.5 is left to fade by itself. On equal amounts the first in the list counts as
// playing, so 201 then 200 at 0.5 ends 201 and starts 200 although one is there.
const DriverCase kCases[] = {
    {"PistolIdle", 2, 0, 0, {}, 200, {}},
    {"PistolSprint", 2, 3, 1, {Full(2)}, 210, {K}},
    {"PistolSprintEndsIdle", 2, 3, 2, {Full(2), Custom(200)}, 210, {K, E}},
    {"PistolState18Sprints", 2, 18, 1, {Full(2)}, 210, {K}},
    {"PistolState19Idles", 2, 19, 1, {Full(2)}, 200, {K}},
    {"PistolState2Idles", 2, 2, 1, {Full(2)}, 200, {K}},
    {"PistolState4Idles", 2, 4, 1, {Full(2)}, 200, {K}},
    {"PistolState5Idles", 2, 5, 1, {Full(2)}, 200, {K}},
    {"PistolWalkingIdles", 2, 3, 1, {Full(1)}, 200, {K}},
    {"UziSprint", 3, 0, 1, {Full(2)}, 211, {K}},
    {"BatHasNoSprint", 1, 0, 1, {Full(2)}, 209, {K}},
    {"ShotgunNoSprint", 4, 0, 1, {Full(2)}, 202, {K}},
    {"Ak", 5, 0, 0, {}, 203, {}},
    {"M16", 6, 0, 0, {}, 204, {}},
    {"Sniper", 7, 0, 0, {}, 205, {}},
    {"Rpg", 8, 0, 0, {}, 206, {}},
    {"Flame", 9, 0, 0, {}, 207, {}},
    {"Grenade10", 10, 0, 0, {}, 208, {}},
    {"Grenade11Sprint", 11, 0, 1, {Full(2)}, 212, {K}},
    {"Detonator12Sprint", 12, 0, 1, {Full(2)}, 212, {K}},
    {"Detonator12", 12, 0, 0, {}, 208, {}},
    {"UnarmedEndsStance", 0, 0, 1, {Custom(200)}, -1, {E}},
    {"UnarmedLeavesAction", 0, 0, 1, {Custom(213)}, -1, {K}},
    {"Type13EndsStance", 13, 0, 1, {Custom(208)}, -1, {E}},
    {"NegativeTypeEndsStance", -1, 0, 1, {Custom(209)}, -1, {E}},
    {"FadingActionMinus4", 2, 0, 1, {Custom(213, 0.8f, -4.0f)}, 200, {H}},
    {"FadingActionMinus8", 2, 0, 1, {Custom(213, 0.8f, -8.0f)}, 200, {H}},
    {"FadingActionMinus8_5", 2, 0, 1, {Custom(213, 0.8f, -8.5f)}, -1, {K}},
    {"ActionDeltaZero", 2, 0, 1, {Custom(213, 0.8f, 0.0f)}, -1, {K}},
    {"ActionDeltaPositive", 2, 0, 1, {Custom(213, 0.8f, 2.0f)}, -1, {K}},
    {"UnarmedFadingActionHurried", 0, 0, 1, {Custom(229, 0.5f, -4.0f)}, -1, {H}},
    {"TargetAlreadyStrongest", 2, 0, 1, {Custom(200)}, -1, {K}},
    {"WrongStanceReplaced", 2, 0, 1, {Custom(204)}, 200, {E}},
    {"StandardPartialSuppressesAll", 2, 0, 2, {{30, kPartial, 0.5f, 0.0f}, Custom(204)}, -1, {K, K}},
    {"StandardPartialAtZeroIsAbsent", 2, 0, 2, {{30, kPartial, 0.0f, 0.0f}, Custom(204)}, 200, {K, E}},
    {"StanceAtZeroCountsAbsent", 2, 0, 1, {Custom(200, 0.0f)}, 200, {K}},
    {"EqualAmountsFirstWins", 2, 0, 2, {Custom(201, 0.5f), Custom(200, 0.5f)}, 200, {E, K}},
    {"StrongerLaterWins", 2, 0, 2, {Custom(200, 0.4f), Custom(201, 0.5f)}, 200, {K, E}},
};

// AnimHost supplies the simulated player and clump, the second base only the table row.
class Driver : public AnimHost, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(Driver, StartsAndEndsTheRightStance) {
    const DriverCase& c = GetParam();
    LoadSet();
    // Without this the driver returns at once and the rows expecting no change would pass for the
    // wrong reason.
    vt::ModeState.active = true;
    sim::SetWeapon(Player(), 3, c.weaponType);
    sim::SetCharacterState(Player(), c.state);
    uint32_t assoc[3] = {};
    for (int i = 0; i < c.count; ++i)
        assoc[i] =
            sim::AppendAssociation(Clump(), c.list[i].id, c.list[i].flags, c.list[i].amount, c.list[i].delta);
    // Read after the set-up, so the comparison below covers the driver's call alone.
    const int addsBefore = sim::Anim.addCalls;

    vt::DriveWeaponAnimation();

    if (c.added < 0) {
        EXPECT_EQ(sim::Anim.addCalls, addsBefore);
    } else {
        ASSERT_EQ(sim::Anim.addCalls, addsBefore + 1);
        EXPECT_EQ(sim::Anim.lastAdd[0], Clump());
        EXPECT_EQ(sim::Anim.lastAdd[1], 25u);
        EXPECT_EQ(static_cast<int32_t>(sim::Anim.lastAdd[2]), c.added);
    }
    for (int i = 0; i < c.count; ++i) {
        const uint32_t flags = sim::GetU32(assoc[i] + sim::kAssocFlags);
        const float delta = sim::GetF32(assoc[i] + sim::kAssocBlendDelta);
        switch (c.fates[i]) {
        case Fate::Kept:
            EXPECT_EQ(flags, c.list[i].flags) << i;
            EXPECT_EQ(delta, c.list[i].delta) << i;
            break;
        case Fate::Ended:
            EXPECT_EQ(flags, c.list[i].flags | 0x4) << i;
            // The bit pattern of -1000.0f, compared exactly.
            EXPECT_EQ(animtest::Bits(delta), 0xC47A0000u) << i;
            break;
        case Fate::Hurried:
            EXPECT_EQ(flags, c.list[i].flags) << i;
            EXPECT_EQ(animtest::Bits(delta), 0xC47A0000u) << i;
            break;
        }
    }
    // The copy of the weapon record is destroyed by the host's destructor, not the record itself.
    EXPECT_EQ(sim::Anim.weaponRecordDestructs, 1);
    // Weapon records are 24 bytes apart, so this is the address of slot 3, the one filled above.
    EXPECT_NE(sim::Anim.lastWeaponRecordDestructed, Player() + sim::kCharacterWeapons + 3 * 24);
}

// The row's name becomes part of the test's name, where GoogleTest accepts only letters, digits
// and underscores; hence Minus8_5. Names must also be unique.
INSTANTIATE_TEST_SUITE_P(Table, Driver, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

using DriverOff = AnimHost;

TEST_F(DriverOff, DoesNothingOutOfModeOrWithoutPlayer) {
    LoadSet();
    sim::SetWeapon(Player(), 0, 2);
    // Stance 204 is wrong for weapon type 2 and would be replaced by 200, so a driver that ran by
    // mistake would show in the checks.
    const uint32_t stance = sim::AppendAssociation(Clump(), 204, kStance, 1.0f, 0.0f);
    vt::DriveWeaponAnimation();
    vt::ModeState.active = true;
    sim::SetPlayerPresent(false);
    vt::DriveWeaponAnimation();
    sim::SetPlayerPresent(true);
    EXPECT_EQ(sim::Anim.addCalls, 0);
    EXPECT_EQ(sim::GetU32(stance + sim::kAssocFlags), kStance);
    EXPECT_EQ(sim::Anim.weaponRecordDestructs, 0);
}

using EndStrongest = AnimHost;

TEST_F(EndStrongest, EndsOnlyTheStrongestCustomOne) {
    LoadSet();
    const uint32_t weak = sim::AppendAssociation(Clump(), 200, kStance, 0.3f, 0.0f);
    const uint32_t strong = sim::AppendAssociation(Clump(), 214, kAction, 0.9f, 0.0f);
    // Stronger than both custom ones, yet it must be passed over because its id is not a custom
    // one.
    const uint32_t standard = sim::AppendAssociation(Clump(), 30, kPartial, 1.0f, 0.0f);
    vt::EndStrongestCustomAnimation(Clump(), true); // the strongest is an action: left alone
    EXPECT_EQ(sim::GetU32(strong + sim::kAssocFlags), kAction);
    vt::EndStrongestCustomAnimation(Clump(), false);
    EXPECT_EQ(sim::GetU32(strong + sim::kAssocFlags), kAction | 0x4);
    // Checked after both calls: the first one must not fall back to this weaker stance when it
    // skips the action.
    EXPECT_EQ(sim::GetU32(weak + sim::kAssocFlags), kStance);
    EXPECT_EQ(sim::GetU32(standard + sim::kAssocFlags), kPartial);
}

} // namespace
