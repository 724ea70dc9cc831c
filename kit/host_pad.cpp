/*
 * Defines the entries for the host's pad routines; the pad that HostGetPad returns is passed to
 * the others as their object.
 */
#include "kit/host_pad.h"

namespace vt {

VT_HOST_TABLE HostEntry kHostGetPad{At(0x492F60, 0x493020)};
// PadAxis keeps the low 16 bits of the result: 0x0000FF80 reads as -128.
VT_HOST_TABLE HostEntry kHostPadLookUpDown{At(0x494130, 0x4941F0)};
VT_HOST_TABLE HostEntry kHostPadLookLeftRight{At(0x493F80, 0x494040)};
VT_HOST_TABLE HostEntry kHostPadLookBehind{At(0x4932F0, 0x4933B0)};
VT_HOST_TABLE HostEntry kHostPadLookLeft{At(0x493290, 0x493350)};
VT_HOST_TABLE HostEntry kHostPadLookRight{At(0x4932C0, 0x493380)};
VT_HOST_TABLE HostEntry kHostPadAimHeld{At(0x493970, 0x493A30)};

} // namespace vt
