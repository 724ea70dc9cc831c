// The head's sway taken out of the camera on foot, as far as the player's head-bob setting asks
// (Vantorel.ini, settings/ini_values.h).
//
// The camera's height and side position over the character are averaged over time: the height over
// the last kHeightWindowSeconds (about one step of a run, so the up-and-down of the steps, twice a
// cycle, averages out, while a crouch, stairs or getting up is followed in full within that time), the
// side position over the last kSideWindowSeconds (a whole walk cycle: the side-to-side sway, once a
// cycle, averages out; the side position over the character has no slow changes of its own). Samples
// are weighed by the frame's milliseconds, so the camera moves alike at 30 and at 144 frames a second.
// head-bob h then puts the camera at average + h x (head - average); its look direction is never
// touched, nor its position along the character's forward axis. Whatever the history, the camera
// never lies more than kHeadBobReach from where the head puts it.
#pragma once

#include <cstdint>

#include "camera/host_routines.h"

namespace vt {

constexpr float kHeightWindowSeconds = 0.3f;
constexpr float kSideWindowSeconds = 1.0f;
// Half the distance from the eyes to the chin: the camera stays within the head's own space, above
// the neck and inside the head's width, so it never reaches the neck or the shoulders, whose inside
// the near plane would show.
constexpr float kHeadBobReach = 0.05f; // metres

// Moves the camera `view` (composed from the head, before the player's offsets) of this camera frame
// as head-bob asks. At head-bob 1 (the default), in a vehicle and on the first frame of the mode it
// leaves the camera exactly as the head has it (and forgets the history).
void CalmHeadBob(HostMatrix& view, uint32_t character);

} // namespace vt
