/*
 * Defines the entries through which the plug-in finds the host's clock, mouse, screen and control
 * configuration.
 */
#include "kit/host_globals.h"

namespace vt {

VT_HOST_TABLE HostEntry kHostTimerMs{At(0x885B48, 0x885AF8)};
VT_HOST_TABLE HostEntry kHostMouseState{At(0x8809F0, 0x8809A0, 0x890AE0)};
VT_HOST_TABLE HostEntry kHostMouseBusyFlag{At(0x95CD7C, 0x95CF34, 0x96D074)};
// Width is read at +12, here 0x8F436C.
VT_HOST_TABLE HostEntry kHostScreen{At(0x8F4360, 0x8F4414)};
VT_HOST_TABLE HostEntry kHostModeByte{At(0x8F5F7C, 0x8F6030)};

} // namespace vt
