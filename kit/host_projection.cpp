/*
 * Defines the entries for the view matrix, far distance, field of view and point transform used in
 * projecting to the screen.
 */
#include "kit/host_projection.h"

namespace vt {

VT_HOST_TABLE HostEntry kHostViewMatrix{At(0x7095F0, 0x7095F0)};
VT_HOST_TABLE HostEntry kHostFarClip{At(0x9434F0, 0x9436A8, 0x9537E8)};
VT_HOST_TABLE HostEntry kHostFovDegrees{At(0x5FBC6C, 0x5FBA54, 0x608A4C)};
VT_HOST_TABLE HostEntry kHostTransformPoint{At(0x4BA4D0, 0x4BA5C0)};

} // namespace vt
