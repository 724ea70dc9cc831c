// What the plug-in does with a place of the game (its record: kit/place_record.h), the only way it
// writes into the game's code, as a hooking library keeps one entry per hook. A place's verbs: judge
// (what stands there: the game's bytes, the plug-in's own, or another plug-in's, with the evidence),
// apply, revert and give back.
//
// The states of a record and the moves between them:
//
//                          apply: written
//            +-------------------------------------------+
//            |                                           v
//       [Reverted] <---------------------------------- [Applied]
//         ^  |  ^      revert: the extent holds          |  ^  |
//         |  |  |      what applying made of what it     |  |  | apply or revert refused (the
//         |  +--+      found; that is written back       |  +--+ page's protection could not be
//         |  apply refused: nothing written              |       lifted): nothing written
//         |                                              |
//         |                                              | revert: the extent holds something
//         |  give back: the place holds what was         |   else (another plug-in's bytes),
//         |  found, the game's bytes, or exactly what    |   left as it is and said in the log
//         |  applying made (what was found is then       v
//         +--------------------- written back) ------ [Left]
//
// A data place (a field of a game object) reverts whatever it holds. Any other move (applying a
// place that is not reverted, reverting one that is not applied, giving back one that is not left)
// is a programming error: the plug-in stops there, loudly, after a line in the log.
//
// Beside other plug-ins this is the one rule for every write: a place is written only after its
// judgement held, and reverting gives back what applying found, and only while the whole extent still
// holds exactly what applying made of it.
#pragma once

#include <cstdint>

#include "kit/place_record.h"
#include "kit/place_registry.h"
#include "kit/status.h"

namespace vt {

// What stands at the place now, with the evidence (see PlaceKind for what holds). The bytes are read
// as they stand, as every game read is (kit/host_call.h): recognition, which reads each window with
// the process's leave first, is what makes that sound. Where another plug-in's hook is found, the
// system is asked where it leads once: the judgement is kept and made again only when a byte of the
// window, or the place's state, changes.
[[nodiscard]] const PlaceJudgement& Judge(Place& place);

// Applies each place (nullptr and places with `at` 0 are skipped), each in the Reverted state: what is
// there is kept as found. Code and values are written with each page's protection lifted once
// (kit/patch.h), data as it stands. The first failure, or Ok; a place not written stays Reverted
// (and the registry notes it, kit/place_registry.h).
Status ApplyPlaces(Place* const* places, int count);
Status ApplyPlace(Place& place);

// Reverts each place, each in the Applied state: gives back what applying found where the extent
// holds exactly what applying made of it; else leaves it (Left), and says so once for each place with
// `consequence`. Data is given back whatever it holds. The first failure, or Ok.
Status RevertPlaces(Place* const* places, int count, const char* consequence);
Status RevertPlace(Place& place, const char* consequence);

// A place in the Left state that holds what applying found again, or the game's bytes, is reverted;
// one that holds exactly what applying made (a hooking library that took the plug-in's bytes for the
// game's gave them back) gets what was found written back. True when the place is reverted now.
bool GiveBack(Place& place);

// Another plug-in's hold on a place whose judgement did not hold, as the line on the screen names it:
// where, and the file of the module its hook leads into (empty for bytes, memory of no module, the
// game's own module, or a file whose path does not fit a Windows path).
struct HeldPlace {
    uint32_t at = 0; // 0: nothing held
    char module[kModuleNameLength] = "";
};
[[nodiscard]] HeldPlace HolderOf(const Place& place, const PlaceJudgement& judgement);

} // namespace vt
