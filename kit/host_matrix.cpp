/*
 * Defines the entries behind the inline matrix wrappers of the header. Each wrapper fixes the
 * calling convention and arguments for its entry, so an address here must name a routine of
 * exactly that form.
 */
#include "kit/host_matrix.h"

namespace vt {

VT_HOST_TABLE HostEntry kHostMatrixConstructBound{At(0x4B8D90, 0x4B8E80)};
VT_HOST_TABLE HostEntry kHostMatrixDestroy{At(0x4B8DB0, 0x4B8EA0)};
VT_HOST_TABLE HostEntry kHostMatrixAssign{At(0x4B8F40, 0x4B9030)};
VT_HOST_TABLE HostEntry kHostMatrixSetRotate{At(0x4B93A0, 0x4B9490)};
VT_HOST_TABLE HostEntry kHostMatrixMultiply{At(0x4B9D60, 0x4B9E50)};
// Takes only the 64 bytes of a frame matrix, not the binding that follows them in a HostMatrix.
VT_HOST_TABLE HostEntry kHostMatrixCopyValues{At(0x4B8D70, 0x4B8E60)};
VT_HOST_TABLE HostEntry kHostMatrixInvert{At(0x4B9BF0, 0x4B9CE0)};
VT_HOST_TABLE HostEntry kHostMatrixWriteBack{At(0x4B8EC0, 0x4B8FB0)};
VT_HOST_TABLE HostEntry kHostMatrixAdjust{At(0x4B9070, 0x4B9160)};
VT_HOST_TABLE HostEntry kHostFrameWorldMatrix{At(0x4ED060, 0x4ED110)};
VT_HOST_TABLE HostEntry kHostAngleOfVector{At(0x48CC30, 0x48CD30, 0x48CCC0)};

} // namespace vt
