// The first-person mode controller: decides once per camera frame whether the mode is on, and
// enters, leaves or suspends it. Its state block, which every part reads, is in kit/mode_state.h.
#pragma once

#include "kit/mode_state.h"

namespace vt {

// The per-frame camera handler, after the host's camera processing: decides the mode, then runs the
// camera frame while the mode is on.
void CameraProcessHandler();

// Decides, once per camera frame, whether first-person mode is on (enters, leaves, suspends).
void UpdateMode();

} // namespace vt
