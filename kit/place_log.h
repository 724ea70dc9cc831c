// The log's words for what stands at a place of the game's code, made from the evidence its
// judgement returns (kit/place.h): the action and its words are kept apart, and nothing is looked up
// again to word it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/place_record.h"

namespace vt {

// One line for the place at `at` whose judgement did not hold: another plug-in's hook over it, its
// form, its bytes and what holds where it leads (a module's file, "code outside any module", or the
// game's own code and where in it), or else the bytes found over the extent and those the place
// should hold; then `consequence`, what the plug-in does about it.
void LogJudgement(uint32_t at, const PlaceJudgement& judgement, const char* consequence);

// The same once for each place (`refusalLogged`).
void LogRefusedPlace(Place& place, const PlaceJudgement& judgement, const char* consequence);

// One line for `count` bytes `found` at `at` that are not what the plug-in expects there: `expected`,
// or, where it is null, a value whose game bytes are not known here.
void LogChangedBytes(uint32_t at, const uint8_t* found, size_t count, const uint8_t* expected,
                     const char* consequence);

} // namespace vt
