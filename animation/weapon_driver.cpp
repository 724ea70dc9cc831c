/*
 * After a host weapon update, the driver reads the held weapon's type and the strongest full-body,
 * partial standard and partial custom associations of the player's model. A slowly fading action
 * is hurried out first, because the stance decision that follows gives way to an action still
 * reported as K. The type then picks a table row, and the stance is started only when it isn't
 * already playing. No state is kept between updates; each decision is made afresh from the
 * associations.
 */
#include "animation/weapon_driver.h"

#include <cstring>

#include "animation/associations.h"
#include "animation/custom_set.h"
#include "kit/host_animation.h"
#include "kit/host_call.h"
#include "kit/host_player.h"
#include "kit/host_weapons.h"
#include "kit/mode_state.h"

namespace vt {

const StanceEntry kStanceTable[12] = {
    {kIdleBat, 0},                  // 1 bat
    {kIdlePistol, kSprintPistol},   // 2 pistol
    {kIdleUzi, kSprintUzi},         // 3 uzi
    {kIdleShotgun, 0},              // 4 shotgun
    {kIdleAk, 0},                   // 5 ak
    {kIdleM16, 0},                  // 6 m16
    {kIdleSniper, 0},               // 7 sniper
    {kIdleRpg, 0},                  // 8 rpg
    {kIdleFlame, 0},                // 9 flame
    {kIdleGrenade, kSprintGrenade}, // 10 grenade
    {kIdleGrenade, kSprintGrenade}, // 11 other thrown weapon
    {kIdleGrenade, kSprintGrenade}, // 12 detonator
};

namespace {

// The host's own sprint animation, a full-body one.
constexpr int32_t kHostSprintAnim = 2;

// An action animation fading out this slowly is hurried out so the stance comes back at once.
constexpr float kSlowFadeLimit = -8.0f;

bool StateAllowsSprint(int32_t state) {
    // State 3 passes; 2, 4, 5 and everything from 19 up keep the idle stance.
    return state != 2 && state != 4 && state != 5 && state < 19;
}

int32_t IdOf(uint32_t association) {
    return HostField<int32_t>(association, kAssocAnimId);
}

} // namespace

void PlayStanceAnimation(uint32_t instance, int32_t idle, int32_t sprint, uint32_t f, uint32_t s,
                         uint32_t k) {
    // A partial standard animation blocks any change, so even a stance that no longer fits stays
    // until a later update finds S absent.
    if (s != 0) return;
    int32_t target = idle;
    if (sprint != 0 && f != 0 && IdOf(f) == kHostSprintAnim) {
        const uint32_t player = PlayerCharacter();
        if (player != 0 && StateAllowsSprint(HostField<int32_t>(player, kCharacterState))) target = sprint;
    }
    if (k != 0) {
        // Restarting the same stance on every update would keep it from advancing, and an action
        // must play out undisturbed.
        if (IdOf(k) == target || IdOf(k) >= kActionAnimFirst) return;
        EndAssociation(k);
    }
    HostAddAnimation(instance, CustomAnimGroup, target);
}

void DriveWeaponAnimation() {
    if (!ModeState.active) return;
    // Without the bound set there is nothing the driver could play.
    if (!CustomAnimSet.ready) return;
    const uint32_t player = PlayerCharacter();
    if (player == 0) return;

    const int8_t slot = HostField<int8_t>(player, kCharacterWeaponSlot);
    alignas(4) uint8_t record[kWeaponRecordSize];
    const uint32_t weapon =
        kCharacterWeapons + static_cast<uint32_t>(slot * static_cast<int32_t>(kWeaponRecordSize));
    std::memcpy(record, &HostField<uint8_t>(player, weapon), kWeaponRecordSize);
    int32_t type;
    std::memcpy(&type, record, sizeof type);
    const uint32_t instance = HostField<uint32_t>(player, kCharacterModel);

    const uint32_t f = FindStrongestAssociation(instance, AssocKind::FullBody);
    const uint32_t s = FindStrongestAssociation(instance, AssocKind::PartialStandard);
    uint32_t k = FindStrongestAssociation(instance, AssocKind::PartialCustom);

    if (k != 0 && IdOf(k) >= kActionAnimFirst) {
        const float d = HostField<float>(k, kAssocBlendDelta);
        // A delta of -4 is hurried, as is -8 exactly; -10 already fades fast enough and, like a
        // delta of zero or more, leaves K in place to hold the stance back.
        if (d >= kSlowFadeLimit && d < 0.0f) {
            HostField<float>(k, kAssocBlendDelta) = kEndBlendDelta;
            // Treated as absent from here on, so the stance can start in this same update while
            // the action still fades.
            k = 0;
        }
    }

    if (type >= 1 && type <= 12) {
        const StanceEntry& stance = kStanceTable[type - 1];
        PlayStanceAnimation(instance, stance.idle, stance.sprint, f, s, k);
    } else if (k != 0 && IdOf(k) < kActionAnimFirst) {
        // Types outside 1..12 have no stance: a leftover one is ended, while an action is left to
        // finish.
        EndAssociation(k);
    }

    // Must be reached on every path once the record is copied, so no early return belongs between
    // the copy and this call.
    CallThis<void>(kHostWeaponRecordDestruct.Address(), record);
}

} // namespace vt
