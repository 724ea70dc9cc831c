// The places first-person mode changes in the host: the code patch set, the camera skip jump and the
// host camera's two values (their bytes in kit/patch_table.h), one record each (kit/place.h).
//
// Entering applies them all: jumps, no-ops, one return, two float constants and an address operand
// in host code, and 0.5 in the two camera values, what was there kept; leaving gives back what
// entering found. The mode controller alternates the two, starting with entering.
//
// Beside other plug-ins: entering first judges every place (HostPatchesHeld), and leaving gives back
// only what still holds exactly what entering made of it over the whole instruction, so a place
// another plug-in changed is never written over; a place left so that later holds the mode's bytes
// again is given back what entering had found (GiveBackModeBytes). The places are records of the
// session's registry (kit/place_registry.h), read by recognition before start-up wrote anything.
#pragma once

#include "kit/place.h"
#include "kit/place_list.h"
#include "kit/status.h"

namespace vt {

// The lists of the places, as recognition reads them and BindHostPatches binds them.
constexpr int kModePlaceListCount = 3;
extern const PlaceList kModePlaceLists[kModePlaceListCount];

// Takes every place's record for the running edition (at start-up, once the edition is known).
void BindHostPatches();

// Whether entering may write: every place holds the host's own bytes, or exactly what entering
// writes (another plug-in switched the same host code off, or gave back the mode's bytes it had
// taken). The first place that holds neither is another plug-in's, and comes back (`at` 0: none),
// with the file its hook leads into as the judgement found it; it is logged once for each place.
[[nodiscard]] HeldPlace HostPatchesHeld();

// Applying (after HostPatchesHeld) writes every reverted place, each page of the host's code made
// writable once; reverting gives back what applying found at every applied place that still holds
// exactly what applying made of it, and leaves the others as they are (logged once for each place).
// A place whose write was refused (its page could not be made writable) stays as it was: not applied,
// or still applied, and then kept so by the next entering, with what it found first. The camera's two
// values are given back whatever they hold. The first failure, or Ok.
Status ApplyHostPatches(bool apply);

// With the mode off: a place leaving left to another plug-in that holds the mode's bytes again (a
// hooking library that took them for the host's gave them back) gets the host's bytes back. Costs
// nothing while no place is left.
void GiveBackModeBytes();

} // namespace vt
