/*
 * Defines the entries for the host routines that read a BMP image and turn it into a texture.
 */
#include "kit/host_images.h"

namespace vt {

// kReaderStreamKind is this address plus 21 (0x5AFE70 + 0x15 = 0x5AFE85), so the two must change
// together.
VT_HOST_TABLE HostEntry kHostImageReadBmp{At(0x5AFE70, 0x5B0130)};
VT_HOST_TABLE HostEntry kHostImageMakeMask{At(0x5A92D0, 0x5A9590)};
VT_HOST_TABLE HostEntry kHostImageApplyMask{At(0x5A93A0, 0x5A9660)};
VT_HOST_TABLE HostEntry kHostImageRasterFormat{At(0x5BBF80, 0x5BC240)};
VT_HOST_TABLE HostEntry kHostRasterCreate{At(0x5AD930, 0x5ADBF0)};
VT_HOST_TABLE HostEntry kHostRasterSetImage{At(0x5BBF50, 0x5BC210)};
VT_HOST_TABLE HostEntry kHostImageDestroy{At(0x5A9180, 0x5A9440)};
VT_HOST_TABLE HostEntry kHostTextureCreate{At(0x5A72D0, 0x5A7590)};

} // namespace vt
