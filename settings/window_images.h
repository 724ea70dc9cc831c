// The window's pictures as host textures, made from the stored BMP files when the host's graphics
// are ready, and the window's mouse copy; both released at host shutdown.
#pragma once

#include <cstdint>

#include "kit/host_images.h" // MemoryStream
#include "kit/place.h"

namespace vt {

// The byte of the host's image reader that tells it what kind of stream it reads: a file as the host
// has it, a memory block while the plug-in reads its pictures.
extern const PlaceDeclaration kStreamKindPlace;

// On the host's graphics being ready: the mouse copy, then the nine images in order.
void CreateWindowImages();
// At host shutdown: frees the mouse copy and the holders; the textures stay with the host.
void ReleaseWindowImages();

// A host texture from a stored picture and its mask (which may be the same file).
[[nodiscard]] void* TextureFromBmpPair(const uint8_t* picture, const uint8_t* mask);
// The host image read from the described memory block; nullptr when the reader could not be told
// to read memory.
[[nodiscard]] void* ReadBmpFromMemory(const MemoryStream* stream);

} // namespace vt
