// The host code patch set of first-person mode and the camera skip jump.
//
// Applying writes a fixed set of jumps, no-ops, one return, two float constants and one address
// operand into host code; reverting writes the host's own bytes and the saved values back. The
// mode controller alternates the two, starting with an application.
//
// Beside other plug-ins: entering first checks every place (HostPatchesFree), and leaving writes back
// only what still holds what entering wrote, so a place another plug-in changed is never written over.
#pragma once

#include "kit/other_plugins.h"
#include "kit/patch_table.h"
#include "kit/status.h"

namespace vt {

// Whether entering may write the patch set and the camera skip jump: every jump and bytes entry and
// the camera skip site hold the host's own bytes, or what entering writes (left by a leave that found
// another plug-in there, which has given the place back since). The float and operand entries may
// hold any value (they are saved and given back). A place that holds neither is another plug-in's:
// the first one found is logged, once for each place, and `holder` gets the file name of the module
// its call or jump leads into, or "" when that is not known (bytes, or code outside any module).
[[nodiscard]] bool HostPatchesFree(char (&holder)[kModuleNameLength]);

// Applying (after HostPatchesFree) writes every entry, on to the end past a failed one; the first
// failure, or Ok. The host's values of the float and operand entries are kept on applying and written
// back on reverting. Reverting writes back only entries that still hold exactly what applying wrote
// (the floats still 0.5, the operand still the written address); one another plug-in changed
// meanwhile is left as it is, logged once for each place.
Status ApplyHostPatches(bool apply);

// The camera skip jump (its place and bytes are in kit/patch_table.h): written by entering
// first-person mode, the host's bytes written back by leaving it, when the jump is still there.
Status WriteCameraSkipJump();
Status RevertCameraSkipJump();

} // namespace vt
