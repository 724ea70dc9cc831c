// First-person mode: the one switch every other part of the plug-in reads, and its timing.
#pragma once

#include <cstdint>

namespace vt {

// The kind of first-person view of the current camera frame.
enum ViewKind : uint8_t { None = 0, OnFoot = 1, Animated = 2, InVehicle = 3 };

struct ModeStateBlock {
    bool resumePending;       // left because the host took the camera over; re-entered when it ends
    bool active;              // first-person mode is on
    uint8_t previousViewKind; // ViewKind of the previous camera frame
    uint8_t viewKind;         // ViewKind of the current camera frame
    float currentFov;         // degrees, while the mode is on
    uint32_t fovRoutine;      // the host routine the four field-of-view sites called
    int32_t frameDeltaMs;     // host milliseconds since the previous camera frame; 0 if time went back
    int32_t previousTimerMs;  // host time at the previous camera frame
    bool previousTimerSet;    // previousTimerMs holds a reading
    bool zoomFourSeen;        // the camera zoom was seen at 4.0 since the mode was last left
    float savedCameraFloatA;  // host camera values as they were on entering
    float savedCameraFloatB;
    uint8_t savedHeadObjectByte; // the head object's flags before the current head call
};

// Zero at load; only the mode controller writes `active`, and only inside the camera handler.
extern ModeStateBlock ModeState;

// The per-frame camera handler, after the host's camera processing: decides the mode, then runs the
// camera frame while the mode is on.
void CameraProcessHandler();

// Decides, once per camera frame, whether first-person mode is on (enters, leaves, suspends).
void UpdateMode();

// Called only by UpdateMode: entering while the mode is off, leaving while it is on. Resuming keeps
// the host's zoom values; suspending marks the mode to be resumed.
void EnterMode(bool resume);
void LeaveMode(bool suspend);

} // namespace vt
