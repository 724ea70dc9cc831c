// The host code patch set of first-person mode and the camera skip jump.
//
// Applying writes a fixed set of jumps, no-ops, one return, two float constants and one address
// operand into host code; reverting writes the host's own bytes and the saved values back. The
// mode controller alternates the two, starting with an application.
#pragma once

#include "kit/patch_table.h"

namespace vt {

// Saved values of the value entries, filled on applying.
struct HostPatchSaved {
    float savedPatchFloatA;
    float savedPatchFloatB;
    uint32_t savedPatchOperand;
};
extern HostPatchSaved HostPatchState;

void ApplyHostPatches(bool apply);

// The camera skip jump (its place and bytes are in kit/patch_table.h): written by entering
// first-person mode, the host's bytes written back by leaving it.
void WriteCameraSkipJump();
void RevertCameraSkipJump();

} // namespace vt
