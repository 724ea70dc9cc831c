// The host's images: its BMP reader and the byte inside its code that gives the kind of stream it
// opens, the memory stream it can be made to read, and the routines that turn an image into a texture.
#pragma once

#include <cstdint>

#include "kit/host_address.h"

namespace vt {

extern HostEntry kHostImageReadBmp; // cdecl (stream*) -> image
// The immediate byte 21 bytes into the reader's code: 2 (a file) as the host has it, 3 (a memory
// block) while the plug-in reads its pictures.
constexpr HostAddress kReaderStreamKind = At(0x5AFE85, 0x5B0145);
constexpr uint8_t kStreamKindFile = 2;
constexpr uint8_t kStreamKindMemory = 3;

// What the reader takes when it reads from memory: the first byte of a BMP file and a length the
// reader never reaches (it reads as far as the file's headers say).
struct MemoryStream {
    const void* data;
    uint32_t length;
};
static_assert(sizeof(MemoryStream) == 8);
constexpr uint32_t kMemoryStreamLength = 0x200000;

extern HostEntry kHostImageMakeMask;     // cdecl (image)
extern HostEntry kHostImageApplyMask;    // cdecl (image, mask image)
extern HostEntry kHostImageRasterFormat; // cdecl (image, 4, int*, int*, int*, int*)
extern HostEntry kHostRasterCreate;      // cdecl (w, h, depth, format) -> raster
extern HostEntry kHostRasterSetImage;    // cdecl (raster, image)
extern HostEntry kHostImageDestroy;      // cdecl (image)
extern HostEntry kHostTextureCreate;     // cdecl (raster) -> texture

} // namespace vt
