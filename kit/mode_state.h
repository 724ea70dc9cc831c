// First-person mode as every part of the plug-in reads it: the switch, the view kind of the current
// camera frame, the frame's time step and field of view. The mode controller (plugin/mode.cpp) owns
// and defines the block and alone switches it; the camera frame writes the view kinds and the field
// of view. It lives in the kit so that the floors below the controller can read it.
#pragma once

#include <cstdint>

namespace vt {

// The kind of first-person view of the current camera frame.
enum ViewKind : uint8_t { None = 0, OnFoot = 1, Animated = 2, InVehicle = 3 };

struct ModeStateBlock {
    bool resumePending;          // left because the host took the camera over; re-entered when it ends
    bool active;                 // first-person mode is on
    uint8_t previousViewKind;    // ViewKind of the previous camera frame
    uint8_t viewKind;            // ViewKind of the current camera frame
    float currentFov;            // degrees, while the mode is on
    uint32_t fovRoutine;         // the host routine the four field-of-view sites called
    int32_t frameDeltaMs;        // host milliseconds since the previous camera frame; 0 if time went back
    int32_t previousTimerMs;     // host time at the previous camera frame
    bool previousTimerSet;       // previousTimerMs holds a reading
    bool zoomFourSeen;           // the camera zoom was seen at 4.0 since the mode was last left
    uint8_t savedHeadObjectByte; // the head object's flags before the current head call
    bool classicControlsLogged;  // the log has said that the game's control configuration keeps the mode off
};

// Zero at load; only the mode controller writes `active`, and only inside the camera handler.
extern ModeStateBlock ModeState;

} // namespace vt
