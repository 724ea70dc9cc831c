// The weapon table swap: around every character processing step in first-person mode the host's
// weapon table and punch words name the custom animations and their timings.
#pragma once

#include <cstdint>

#include "kit/host_weapons.h"

namespace vt {

// One weapon's five values, in this order (note: fire point before loop end).
struct WeaponAnimRecord {
    int32_t animId;  // host +0x34
    int32_t animId2; // host +0x38
    float loopStart; // host +0x3C
    float firePoint; // host +0x44
    float loopEnd;   // host +0x40
};
static_assert(sizeof(WeaponAnimRecord) == 20);

// One record for each weapon type of the host's weapon table.
constexpr int kWeaponTypeCount = kHostWeaponTypes;

extern WeaponAnimRecord CustomWeaponAnims[kWeaponTypeCount];
extern WeaponAnimRecord SavedWeaponAnims[kWeaponTypeCount];

// Start-up: the first-person values.
void WriteCustomWeaponAnimStartValues();

// Before and after the host's character processing step (CharacterProcessEvent); when the host
// nests steps, the outermost one saves, swaps and restores and the inner ones do nothing.
void SwapInWeaponAnims();
void SwapOutWeaponAnims();

} // namespace vt
