// The weapon animation driver: keeps the first-person stance that fits the held weapon and the
// player's movement playing on the player's model instance.
#pragma once

#include <cstdint>

namespace vt {

struct StanceEntry {
    int32_t idle;
    int32_t sprint; // 0: the weapon has no sprint stance
};

// Stance of weapon types 1..12 (index = type - 1); other types have none.
extern const StanceEntry kStanceTable[12];

// After each host weapon update (WeaponAnimEvent).
void DriveWeaponAnimation();

// The stance decision for the found associations F (full-body), S (partial standard) and K
// (partial custom); 0 for an absent one.
void PlayStanceAnimation(uint32_t instance, int32_t idle, int32_t sprint, uint32_t f, uint32_t s, uint32_t k);

} // namespace vt
