// What first-person mode writes into the host: the mode's places (their bytes in kit/mode_places.h),
// one record each (kit/place.h).
//
// Entering applies them all: jumps, no-ops, one return, two float constants and an address operand
// in host code, and 0.5 in the two camera values, what was there kept; leaving gives back what
// entering found. The mode controller alternates the two, starting with entering.
//
// Beside other plug-ins: entering first judges every place (ModePlacesHeld), and leaving gives back
// only what still holds exactly what entering made of it over the whole instruction, so a place
// another plug-in changed is never written over; a place left so that later holds the mode's bytes
// again is given back what entering had found (GiveBackModePlaces). The places are records of the
// session's registry (kit/place_registry.h), read by recognition before start-up wrote anything.
#pragma once

#include "kit/place.h"
#include "kit/status.h"

namespace vt {

// Takes every place's record for the running edition (at start-up, once the edition is known).
void BindModePlaces();

// Whether entering may write: every place holds the host's own bytes, or exactly what entering
// writes (another plug-in switched the same host code off, or gave back the mode's bytes it had
// taken). The first place that holds neither is another plug-in's, and comes back (`at` 0: none),
// with the file its hook leads into as the judgement found it; it is logged once for each place.
[[nodiscard]] HeldPlace ModePlacesHeld();

// Entering (after ModePlacesHeld): writes every reverted place, each page of the host's code made
// writable once. A place whose write is refused (its page could not be made writable) stays as it
// was. The first failure, or Ok.
Status ApplyModePlaces();

// Leaving: gives back what entering found at every applied place that still holds exactly what
// entering made of it, and leaves the others as they are (logged once for each place). A place whose
// write is refused stays applied, and is kept so by the next entering, with what it found first. The
// camera's two values are given back whatever they hold. The first failure, or Ok.
Status RevertModePlaces();

// With the mode off: a place leaving left to another plug-in that holds the mode's bytes again (a
// hooking library that took them for the host's gave them back) gets the host's bytes back. Costs
// nothing while no place is left.
void GiveBackModePlaces();

} // namespace vt
