/*
 * Gives the entries for the host's rectangle, sprite and text drawing their addresses, one column
 * per edition. Most name routines to call, while the font sprites and the text state are data to
 * be read by offset.
 */
#include "kit/host_draw.h"

namespace vt {

VT_HOST_TABLE HostEntry kHostDrawRect{At(0x51F970, 0x51FBA0)};
VT_HOST_TABLE HostEntry kHostDrawSprite{At(0x51ED50, 0x51EF80)};
VT_HOST_TABLE HostEntry kHostSpriteSync{At(0x51EAE0, 0x51ED10)};
VT_HOST_TABLE HostEntry kHostFontSprites{At(0x95CC04, 0x95CDBC)};
// Base of the 32-byte style block: the centring flag at +25 is 0x8F3195 in the first column.
VT_HOST_TABLE HostEntry kHostTextState{At(0x8F317C, 0x8F3230)};
VT_HOST_TABLE HostEntry kHostTextSync{At(0x500BE0, 0x500CC0)};
VT_HOST_TABLE HostEntry kHostTextBegin{At(0x501CF0, 0x501DD0)};
VT_HOST_TABLE HostEntry kHostTextSetFont{At(0x501DB0, 0x501E90)};
VT_HOST_TABLE HostEntry kHostTextSetColour{At(0x501BD0, 0x501CB0)};
VT_HOST_TABLE HostEntry kHostTextSetScale{At(0x501B80, 0x501C60)};
VT_HOST_TABLE HostEntry kHostTextOption{At(0x501DA0, 0x501E80)};
VT_HOST_TABLE HostEntry kHostTextSetWidth{At(0x501CC0, 0x501DA0)};
VT_HOST_TABLE HostEntry kHostTextPrint{At(0x500F50, 0x501030)};
VT_HOST_TABLE HostEntry kHostTextFlush{At(0x501B50, 0x501C30)};

} // namespace vt
