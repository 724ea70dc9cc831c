// First-person mode as the floors below the mode controller read it: the switch and the camera
// frame's time step. The mode controller (plugin/mode.cpp) owns and defines the block and is its only
// writer. The controller's own fields are its own (plugin/mode.h); the view of the current camera
// frame and the field of view are the camera's (camera/view_state.h). It lives in the kit so that the
// floors below the controller can read it.
#pragma once

#include <cstdint>

namespace vt {

struct ModeStateBlock {
    bool active;          // first-person mode is on
    int32_t frameDeltaMs; // host milliseconds since the previous camera frame; 0 if time went back
};

// Zero at load; only the mode controller writes it, and `active` only inside the camera handler.
extern ModeStateBlock ModeState;

} // namespace vt
