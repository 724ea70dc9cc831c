// The host code patch set of first-person mode and the camera skip jump.
//
// Applying writes a fixed set of jumps, no-ops, one return, two float constants and one address
// operand into host code; reverting writes the host's own bytes and the saved values back. The
// mode controller alternates the two, starting with an application.
#pragma once

#include "kit/patch_table.h"
#include "kit/status.h"

namespace vt {

// Writes every entry, on to the end past a failed one; the first failure, or Ok. The host's values
// of the float and operand entries are kept on applying and written back on reverting.
Status ApplyHostPatches(bool apply);

// The camera skip jump (its place and bytes are in kit/patch_table.h): written by entering
// first-person mode, the host's bytes written back by leaving it.
Status WriteCameraSkipJump();
Status RevertCameraSkipJump();

} // namespace vt
