// The weapon table swap: what the host's weapon table and punch words hold inside and outside a
// character processing step.
#include <vector>

#include "anim_fixture.h"
#include "animation/weapon_swap.h"

namespace {

using animtest::AnimHost;
using animtest::Bits;

// HostTable reads these five words for each weapon type ahead of its raw dump, so a mismatch in
// the first part of the vector points at a swapped field.
constexpr uint32_t kFields[5] = {sim::kInfoAnimId, sim::kInfoAnimId2, sim::kInfoLoopStart, sim::kInfoLoopEnd,
                                 sim::kInfoFirePoint};

// Floats are taken as raw words, so a restore has to be exact to the bit. The second loop adds 13
// * 84 / 4 = 273 words, which catches a write that lands beside the five fields.
std::vector<uint32_t> HostTable() {
    std::vector<uint32_t> v;
    for (int t = 0; t < sim::kWeaponTypes; ++t)
        for (uint32_t f : kFields)
            v.push_back(sim::GetU32(sim::WeaponInfo(t) + f));
    // Everything else of the records too: the swap writes nothing but its five fields.
    for (uint32_t a = sim::kWeaponInfoTable; a < sim::kWeaponInfoTable + 13 * 84; a += 4)
        v.push_back(sim::GetU32(a));
    return v;
}

class Swap : public AnimHost {
  protected:
    void SetUp() override {
        AnimHost::SetUp();
        vt::WriteCustomWeaponAnimStartValues();
    }
};

TEST_F(Swap, StartValuesAreTheGivenBitPatterns) {
    // The fire point stands between the two loop bounds here. Row 1 reads as about 0.167, 0.467
    // and 0.667.
    struct Row {
        int32_t animId, animId2;
        uint32_t loopStart, firePoint, loopEnd;
    };
    const Row rows[13] = {{230, 0, 0, 0x3ECCCCCE, 0x40533334},
                          {227, 228, 0x3E2AAAAB, 0x3EEEEEF0, 0x3F2AAAAB},
                          {213, 0, 0, 0, 0x3E6EEEF0},
                          {215, 0, 0, 0, 0x3DCCCCCE},
                          {217, 0, 0, 0, 0x3F99999A},
                          {218, 0, 0, 0, 0x3D888889},
                          {220, 0, 0, 0, 0x3D088889},
                          {0, 0, 0, 0, 0},
                          {0, 0, 0, 0, 0},
                          {222, 0, 0, 0, 0x3D088889},
                          {223, 224, 0, 0x40533334, 0x40533334},
                          {223, 224, 0, 0x40533334, 0x40533334},
                          {226, 0, 0, 0x3ECCCCCE, 0x3F2AAAAB}};
    for (int t = 0; t < 13; ++t) {
        const vt::WeaponAnimRecord& r = vt::CustomWeaponAnims[t];
        EXPECT_EQ(r.animId, rows[t].animId) << t;
        EXPECT_EQ(r.animId2, rows[t].animId2) << t;
        // Comparing bits rejects a rounded literal: type 3 ends its loop at 0x3DCCCCCE, one step
        // above 0x3DCCCCCD, which is what 0.1f gives.
        EXPECT_EQ(Bits(r.loopStart), rows[t].loopStart) << t;
        EXPECT_EQ(Bits(r.firePoint), rows[t].firePoint) << t;
        EXPECT_EQ(Bits(r.loopEnd), rows[t].loopEnd) << t;
    }
}

// The mode flag is not set here, so the test relies on it being off after SetUp. The punch words
// lie outside the snapshot: the table compares equal although the right one goes from 11 to 45.
TEST_F(Swap, OutOfModeOnlySavesAndRestores) {
    LoadSet();
    sim::PutU32(sim::kRightPunchAnim(), 11); // whatever the host left there, the swap-out writes 45 and 70
    const std::vector<uint32_t> before = HostTable();
    vt::SwapInWeaponAnims();
    EXPECT_EQ(HostTable(), before);
    EXPECT_EQ(sim::GetU32(sim::kRightPunchAnim()), 11u);
    vt::SwapOutWeaponAnims();
    EXPECT_EQ(HostTable(), before);
    EXPECT_EQ(sim::GetU32(sim::kRightPunchAnim()), 45u);
    EXPECT_EQ(sim::GetU32(sim::kLeftPunchAnim()), 70u);
}

TEST_F(Swap, InModeTheHostSeesTheFirstPersonValues) {
    LoadSet();
    vt::ModeState.active = true;
    // The snapshot has to come before the swap-in, because afterwards the table holds the custom
    // values.
    const std::vector<uint32_t> before = HostTable();
    vt::SwapInWeaponAnims();
    for (int t = 0; t < 13; ++t) {
        const uint32_t info = sim::WeaponInfo(t);
        const vt::WeaponAnimRecord& c = vt::CustomWeaponAnims[t];
        // The custom rows of types 7 and 8 are all zero, and the swap must not copy those zeros
        // over the host's values.
        if (t == 7 || t == 8) {
            EXPECT_EQ(static_cast<int32_t>(sim::GetU32(info + sim::kInfoAnimId)), sim::HostAnimIdOf(t));
            EXPECT_EQ(sim::GetF32(info + sim::kInfoLoopEnd), sim::HostLoopEndOf(t));
            EXPECT_EQ(static_cast<int32_t>(sim::GetU32(info + sim::kInfoAnimId2)), sim::HostAnimId2Of(t));
            continue;
        }
        EXPECT_EQ(static_cast<int32_t>(sim::GetU32(info + sim::kInfoAnimId)), c.animId) << t;
        EXPECT_EQ(sim::GetU32(info + sim::kInfoLoopStart), Bits(c.loopStart)) << t;
        EXPECT_EQ(sim::GetU32(info + sim::kInfoLoopEnd), Bits(c.loopEnd)) << t;
        EXPECT_EQ(sim::GetU32(info + sim::kInfoFirePoint), Bits(c.firePoint)) << t;
        // Only types 1, 10 and 11 have a second animation of their own (228, 224, 224). For the
        // others the custom value is 0 and the host's second id has to stay.
        const bool second = t == 1 || t == 10 || t == 11;
        EXPECT_EQ(static_cast<int32_t>(sim::GetU32(info + sim::kInfoAnimId2)),
                  second ? c.animId2 : sim::HostAnimId2Of(t))
            << t;
    }
    EXPECT_EQ(sim::GetU32(sim::kRightPunchAnim()), 229u);
    EXPECT_EQ(sim::GetU32(sim::kLeftPunchAnim()), 231u);

    // A change the host makes during the step is undone, and the mode going off in the step
    // changes nothing about the restore.
    sim::PutU32(sim::WeaponInfo(2) + sim::kInfoAnimId, 999);
    // Type 7 kept its host values at the swap-in, so this checks that the restore also covers
    // types that were not replaced.
    sim::PutF32(sim::WeaponInfo(7) + sim::kInfoFirePoint, 9.0f);
    // A swap-out that looked at the flag would skip its work here and leave 999 and the custom
    // values in the table.
    vt::ModeState.active = false;
    vt::SwapOutWeaponAnims();
    EXPECT_EQ(HostTable(), before);
    EXPECT_EQ(sim::GetU32(sim::kRightPunchAnim()), 45u);
    EXPECT_EQ(sim::GetU32(sim::kLeftPunchAnim()), 70u);
}

TEST_F(Swap, EveryStepRestoresTheHostsValues) {
    LoadSet();
    const std::vector<uint32_t> before = HostTable();
    for (int step = 0; step < 4; ++step) {
        // Steps 0 and 2 run in the mode, 1 and 3 out of it. A swap-in that saved leftover custom
        // values as the host's would fail the comparison in one of the steps.
        vt::ModeState.active = step % 2 == 0;
        vt::SwapInWeaponAnims();
        vt::SwapOutWeaponAnims();
        EXPECT_EQ(HostTable(), before) << step;
    }
}

} // namespace
