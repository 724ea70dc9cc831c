#include "animation/weapon_swap.h"

#include <cstring>

#include "animation/custom_set.h"
#include "kit/call_nesting.h"
#include "kit/host_call.h"
#include "kit/host_weapons.h"
#include "kit/mode_state.h"

namespace vt {

WeaponAnimRecord CustomWeaponAnims[kWeaponTypeCount];
WeaponAnimRecord SavedWeaponAnims[kWeaponTypeCount];

namespace {

// Float start values by their bits, so they are the exact values on every build.
constexpr uint32_t k1_30 = 0x3D088889, k2_30 = 0x3D888889, k3_30 = 0x3DCCCCCE, k5_30 = 0x3E2AAAAB,
                   k7_30 = 0x3E6EEEF0, k12_30 = 0x3ECCCCCE, k14_30 = 0x3EEEEEF0, k20_30 = 0x3F2AAAAB,
                   k36_30 = 0x3F99999A, k99_30 = 0x40533334;

// What the swap writes into a weapon type's entry: nothing (it keeps the host's animations at all
// times), the first animation and the three timings, or those and the second animation.
enum class Swap : uint8_t { None, First, Both };

struct StartValue {
    Swap swap;
    int32_t animId, animId2;
    uint32_t loopStart, firePoint, loopEnd;
};
constexpr StartValue kStartValues[kWeaponTypeCount] = {
    {Swap::First, kPunchRun, 0, 0, k12_30, k99_30},                // 0 unarmed
    {Swap::Both, kBatHit, kBatHitFloor, k5_30, k14_30, k20_30},    // 1 bat
    {Swap::First, kFirePistol, 0, 0, 0, k7_30},                    // 2 pistol
    {Swap::First, kFireUzi, 0, 0, 0, k3_30},                       // 3 uzi
    {Swap::First, kFireShotgun, 0, 0, 0, k36_30},                  // 4 shotgun
    {Swap::First, kFireAk, 0, 0, 0, k2_30},                        // 5 ak
    {Swap::First, kFireM16, 0, 0, 0, k1_30},                       // 6 m16
    {Swap::None, 0, 0, 0, 0, 0},                                   // 7 sniper
    {Swap::None, 0, 0, 0, 0, 0},                                   // 8 rpg
    {Swap::First, kFireFlame, 0, 0, 0, k1_30},                     // 9 flame
    {Swap::Both, kGrenadeStart, kGrenadeThrow, 0, k99_30, k99_30}, // 10 thrown
    {Swap::Both, kGrenadeStart, kGrenadeThrow, 0, k99_30, k99_30}, // 11 thrown
    {Swap::First, kDetonator, 0, 0, k12_30, k20_30},               // 12 detonator
};

float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Weapon type t's record of the table at `table`.
uint32_t Info(uint32_t table, int t) {
    return table + kWeaponInfoSize * static_cast<uint32_t>(t);
}

// A punch word, where the edition has it.
void WritePunch(const HostEntry& word, int32_t id) {
    if (const uint32_t a = word.Address(); a != 0) HostField<int32_t>(a, 0) = id;
}

// One saved copy: only the outermost of nested character steps saves and restores.
CallNesting g_steps;

} // namespace

void WriteCustomWeaponAnimStartValues() {
    for (int t = 0; t < kWeaponTypeCount; ++t) {
        const StartValue& v = kStartValues[t];
        CustomWeaponAnims[t] = {v.animId, v.animId2, FromBits(v.loopStart), FromBits(v.firePoint),
                                FromBits(v.loopEnd)};
    }
}

// Both run around every character step, the mode on or off, so they only copy: the table's address
// is resolved once for the edition, and each record is five loads and five stores.
void SwapInWeaponAnims() {
    if (!g_steps.Enter()) return; // the outermost step has saved the host's values and swapped
    const uint32_t table = kHostWeaponInfoTable.Address();
    for (int t = 0; t < kWeaponTypeCount; ++t) {
        const uint32_t info = Info(table, t);
        SavedWeaponAnims[t] = {HostField<int32_t>(info, kInfoAnimId), HostField<int32_t>(info, kInfoAnimId2),
                               HostField<float>(info, kInfoLoopStart), HostField<float>(info, kInfoFirePoint),
                               HostField<float>(info, kInfoLoopEnd)};
    }
    if (!ModeState.active) return;
    // The host must never be handed ids of a set that is not bound.
    if (!CustomAnimSet.ready) return;
    for (int t = 0; t < kWeaponTypeCount; ++t) {
        if (kStartValues[t].swap == Swap::None) continue;
        const uint32_t info = Info(table, t);
        HostField<int32_t>(info, kInfoAnimId) = CustomWeaponAnims[t].animId;
        HostField<float>(info, kInfoLoopStart) = CustomWeaponAnims[t].loopStart;
        HostField<float>(info, kInfoLoopEnd) = CustomWeaponAnims[t].loopEnd;
        HostField<float>(info, kInfoFirePoint) = CustomWeaponAnims[t].firePoint;
    }
    for (int t = 0; t < kWeaponTypeCount; ++t)
        if (kStartValues[t].swap == Swap::Both)
            HostField<int32_t>(Info(table, t), kInfoAnimId2) = CustomWeaponAnims[t].animId2;
    WritePunch(kHostRightPunchAnim, kPunchRight);
    WritePunch(kHostLeftPunchAnim, kPunchLeft);
}

void SwapOutWeaponAnims() {
    if (!g_steps.Leave()) return; // the outermost step restores when it ends
    const uint32_t table = kHostWeaponInfoTable.Address();
    for (int t = 0; t < kWeaponTypeCount; ++t) {
        const uint32_t info = Info(table, t);
        const WeaponAnimRecord& r = SavedWeaponAnims[t];
        HostField<int32_t>(info, kInfoAnimId) = r.animId;
        HostField<int32_t>(info, kInfoAnimId2) = r.animId2;
        HostField<float>(info, kInfoLoopStart) = r.loopStart;
        HostField<float>(info, kInfoLoopEnd) = r.loopEnd;
        HostField<float>(info, kInfoFirePoint) = r.firePoint;
    }
    WritePunch(kHostRightPunchAnim, kHostRightPunch);
    WritePunch(kHostLeftPunchAnim, kHostLeftPunch);
}

} // namespace vt
