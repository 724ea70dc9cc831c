// The head's sway taken out of the camera on foot, as far as the player's head-bob setting asks
// (Vantorel.ini, settings/ini_values.h).
//
// A walk or a run moves the head by a few centimetres about a height that stays (and from side to
// side about a middle that stays), while a crouch, stairs or getting up move it by much more, and
// for good. So the camera's height and side position over the character are told apart by time and
// by size at once, each on its own:
// - the calm place is the mean of where the head was over the last kCalmWindowMs of host time
//   (weighed by the frames' milliseconds, so the camera moves alike at 30 and at 144 frames a
//   second), long enough to hold whole step cycles of a walk and of a run, whose sway so cancels out;
// - when the head leaves the band of kCalmBand around that mean, wider than any gait's sway, the
//   head is making one of the large, lasting changes: the mean's history starts again at the head;
// - the calm place moves towards the mean at kCalmSpeed at most, so a new start of the history moves
//   the camera in a glide and not a jump, and never lies farther than kCalmBand from the head, so a
//   crouch or a fall drags the camera along at once, smoothly; once the head stops the camera settles
//   onto its new height within a few hundredths of a second.
// head-bob h then puts the camera at mean + h x (head - mean); its look direction is never touched,
// nor its position along the character's forward axis. Whatever the history, the camera never lies
// more than kHeadBobReach from where the head puts it.
#pragma once

#include <cstdint>

#include "kit/host_matrix.h"

namespace vt {

constexpr int32_t kCalmWindowMs = 1200;
constexpr float kCalmBand = 0.05f; // metres
constexpr float kCalmSpeed = 1.0f; // metres a second: the band's width in a twentieth of a second
// Half the distance from the eyes to the chin: the camera stays within the head's own space, above
// the neck and inside the head's width, so it never reaches the neck or the shoulders, whose inside
// the near plane would show.
constexpr float kHeadBobReach = 0.05f; // metres

// Moves the camera `view` (composed from the head, before the player's offsets) of this camera frame
// as head-bob asks. At head-bob 1 (the default), in a vehicle and on the first frame of the mode it
// leaves the camera exactly as the head has it (and forgets the history).
void CalmHeadBob(HostMatrix& view, uint32_t character);

} // namespace vt
