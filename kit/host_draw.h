// The host's 2D drawing: rectangles and sprites, its fonts, and the text renderer with the text
// state the next text takes its style from.
#pragma once

#include <cstdint>

#include "kit/host_address.h"

namespace vt {

// A host sprite: its only field is the host texture.
struct HostSprite {
    void* texture;
};
static_assert(sizeof(HostSprite) == 4);

extern HostEntry kHostDrawRect;   // cdecl (rect*, colour*)
extern HostEntry kHostDrawSprite; // thiscall on a sprite (rect*, colour*)
extern HostEntry kHostSpriteSync; // cdecl ()

// The fonts' sprites: font n's at +4n.
extern HostEntry kHostFontSprites;
constexpr uint32_t kFont0Texture = 0;
constexpr uint32_t kFont2Texture = 8;

// The text state: the style the next text takes (font, colour, scales, width, option, alignment),
// which the host's text routines set there, 32 bytes in all.
extern HostEntry kHostTextState;
constexpr uint32_t kTextCentred = 25;     // u8: 1 = each text centred on its x
constexpr uint32_t kTextCentredNext = 26; // u8: cleared together with the centring flag
constexpr uint32_t kTextStateSize = 32;

extern HostEntry kHostTextSync;      // cdecl ()
extern HostEntry kHostTextBegin;     // cdecl ()
extern HostEntry kHostTextSetFont;   // cdecl (int32)
extern HostEntry kHostTextSetColour; // cdecl (colour*)
extern HostEntry kHostTextSetScale;  // cdecl (float, float)
extern HostEntry kHostTextOption;    // cdecl ()
extern HostEntry kHostTextSetWidth;  // cdecl (float)
extern HostEntry kHostTextPrint;     // cdecl (float, float, const uint16_t*)
extern HostEntry kHostTextFlush;     // cdecl ()

} // namespace vt
