// The world-to-screen projection of sprites, in place of the host's own: a plain pinhole camera
// whose sprite sizes scale with the host's current field of view.
#pragma once

#include <cstdint>

#include "kit/host_call.h"
#include "kit/place.h"
#include "kit/status.h"

namespace vt {

// The host routine's own signature: the world point (three floats), the screen point out (three
// floats: x, y and the depth), the sprite width and height out, and whether points at or beyond
// the far distance are not visible. Returns 1 if the point is visible, 0 if not; the screen point is
// written either way.
VT_CDECL uint8_t ProjectToScreen(const float* worldPoint, float* screenPoint, float* spriteWidth,
                                 float* spriteHeight, uint8_t farTest);

// The five bytes at the entry of the host's projection routine that the jump goes over.
extern const PlaceDeclaration kProjectionEntry;

// Jumps from the entry of the host's projection routine to ProjectToScreen (which reads the host's
// values through the host address table), so the host's own body never runs again; unless another
// plug-in's jump or call is there already, which is left alone (and logged).
Status InstallProjection();

} // namespace vt
