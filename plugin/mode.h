// The first-person mode controller: decides once per camera frame whether the mode is on, and
// enters, leaves or suspends it. What the floors below read of it is in kit/mode_state.h; what only
// the controller and its handlers use is its own block below.
#pragma once

#include <cstdint>

#include "kit/mode_state.h"

namespace vt {

// The controller's own state, read and written only here and by the mode's handlers
// (plugin/mode_handlers.cpp).
struct ModeControllerBlock {
    bool resumePending;          // left because the host took the camera over; re-entered when it ends
    uint32_t fovRoutine;         // the host routine the four field-of-view sites called
    int32_t previousTimerMs;     // host time at the previous camera frame
    bool previousTimerSet;       // previousTimerMs holds a reading
    bool zoomFourSeen;           // the camera zoom was seen at 4.0 since the mode was last left
    uint8_t savedHeadObjectByte; // the head object's flags before the current head call
    bool classicControlsLogged;  // the log has said that the game's control configuration keeps the mode off
};

// Zero at load.
extern ModeControllerBlock ModeController;

// The per-frame camera handler, after the host's camera processing: decides the mode, then runs the
// camera frame while the mode is on.
void CameraProcessHandler();

// Decides, once per camera frame, whether first-person mode is on (enters, leaves, suspends).
void UpdateMode();

} // namespace vt
