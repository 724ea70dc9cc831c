// The host's image routines.
//
// The host's choices made here: the reader decodes uncompressed 24-bit and 8-bit palette BMP files
// (bottom-up or top-down), reading only as far as the file's headers say and never past the
// length it was given; an image is RGBA with full opacity; a mask is prepared by taking each
// pixel's brightness, and applying it sets the picture's opacity to that brightness; rasters are
// 32-bit RGBA of the image's size; a texture keeps a copy of its raster's pixels.
#include "sim/draw/images.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "sim/draw/render.h"
#include "sim/host/image.h"

namespace sim {

// Plays the host's picture pipeline: a BMP becomes an image, a second image can be turned into a
// mask that sets the first one's opacity, and a raster of the same size takes the pixels, which a
// texture then copies. Callers hold 32-bit addresses as handles; the images and rasters belong to
// two lists here, and a handle is looked up in its list before use. LayImages empties both lists
// and places the routines in the host image, so it has to run before they are called. Every
// routine placed there also records its call in Images.
ImageLog Images;
void (*ImageReadObserver)() = nullptr;

namespace {

constexpr Ed kImageReadBmp = {0x5AFE70, 0x5B0130};
constexpr uint32_t kStreamKindOffset = 21; // the immediate of a push 21 bytes into the reader
constexpr uint8_t kStreamFile = 2;
constexpr uint8_t kStreamMemory = 3;
constexpr Ed kImageMakeMask = {0x5A92D0, 0x5A9590};
constexpr Ed kImageApplyMask = {0x5A93A0, 0x5A9660};
constexpr Ed kImageRasterFormat = {0x5BBF80, 0x5BC240};
constexpr Ed kRasterCreate = {0x5AD930, 0x5ADBF0};
constexpr Ed kRasterSetImage = {0x5BBF50, 0x5BC210};
constexpr Ed kImageDestroy = {0x5A9180, 0x5A9440};
constexpr Ed kTextureCreate = {0x5A72D0, 0x5A7590};

constexpr int32_t kRasterDepth = 32;
constexpr int32_t kRasterFormat8888 = 0x0500;
// Bounds both sides of an image or raster before any size is multiplied: 8192 x 8192 pixels of 4
// bytes is 268,435,456 bytes, which still fits a 32-bit size_t.
constexpr int kMaxSide = 8192;

struct Image {
    int width, height;
    std::vector<Rgba> pixels; // rows top first
    bool maskReady;
    // Filled by ImageMakeMask, one byte per pixel in the order of `pixels`; ImageApplyMask reads
    // it only once maskReady is set.
    std::vector<uint8_t> brightness;
};

struct Raster {
    int width, height;
    std::vector<Rgba> pixels;
};

// Held through unique_ptr so that an object keeps its address while the list grows or shrinks;
// that address is the handle callers keep.
std::vector<std::unique_ptr<Image>> g_images;
std::vector<std::unique_ptr<Raster>> g_rasters;

// Compares addresses without dereferencing the handle, so a destroyed or unknown image gives
// nullptr, which the routines below treat as nothing to do.
Image* AsImage(uint32_t p) {
    for (const auto& i : g_images)
        if (Addr(i.get()) == p) return i.get();
    return nullptr;
}
Raster* AsRaster(uint32_t p) {
    for (const auto& r : g_rasters)
        if (Addr(r.get()) == p) return r.get();
    return nullptr;
}

uint32_t U32(const uint8_t* p) {
    // The top byte is widened to unsigned before the shift, since as an int a value of 128 or more
    // would be shifted into the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A BMP file of at most `length` bytes; nullptr when it is not one the host reads.
Image* DecodeBmp(const uint8_t* p, size_t length) {
    // 54 bytes are the 14-byte file header and the 40-byte info header, so every fixed field read
    // below lies inside the block. An empty file stops here too, before `p` is read.
    if (length < 54 || p[0] != 'B' || p[1] != 'M') return nullptr;
    const uint32_t offset = U32(p + 10), infoSize = U32(p + 14);
    const int32_t width = static_cast<int32_t>(U32(p + 18)), rawHeight = static_cast<int32_t>(U32(p + 22));
    const uint16_t planes = U16(p + 26), bits = U16(p + 28);
    const uint32_t compression = U32(p + 30), used = U32(p + 46);
    if (infoSize < 40 || planes != 1 || compression != 0 || (bits != 8 && bits != 24)) return nullptr;
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide) return nullptr;
    // Stored rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and
    // (15 + 3) & ~3 gives 16.
    const size_t rowSize = (static_cast<size_t>(width) * (bits / 8u) + 3) & ~size_t(3);
    // The offset is compared first so that length - offset cannot wrap around.
    if (offset > length || rowSize * static_cast<size_t>(height) > length - offset) return nullptr;
    const size_t paletteAt = 14 + size_t(infoSize);
    // A count of 0 means the full 256 entries, and a larger count is cut to 256 because an index
    // is one byte.
    const uint32_t entries = used == 0 || used > 256 ? 256 : used;
    if (bits == 8 && (paletteAt + 4u * entries > offset)) return nullptr;

    auto image = std::make_unique<Image>();
    image->width = width;
    image->height = height;
    image->maskReady = false;
    image->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first: with height 3, output row 0
        // comes from stored row 2. A negative height means top first, so rows keep their order.
        const int stored = rawHeight > 0 ? height - 1 - y : y;
        const uint8_t* row = p + offset + rowSize * static_cast<size_t>(stored);
        for (int x = 0; x < width; ++x) {
            // A palette index past the entry count falls back to entry 0: with 16 entries, index
            // 20 takes the first colour.
            const uint8_t* bgr =
                bits == 24 ? row + 3 * x : p + paletteAt + 4u * (row[x] < entries ? row[x] : 0u);
            // The file stores blue, green, red, so the bytes are swapped into RGBA; both a 24-bit
            // pixel and a palette entry begin with those three.
            image->pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                Rgba{bgr[2], bgr[1], bgr[0], 255};
        }
    }
    g_images.push_back(std::move(image));
    return g_images.back().get();
}

Image* ReadFile(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return DecodeBmp(bytes.data(), bytes.size());
}

// The stream kind is read from the code byte at each call, so changing that byte takes effect at
// the next read. The kind and the call are logged before the observer runs, which therefore sees
// this read already recorded.
__attribute__((cdecl)) uint32_t ImageReadBmp(uint32_t stream) {
    const uint8_t kind = GetU8(kImageReadBmp() + kStreamKindOffset);
    Images.streamKinds.push_back(kind);
    Images.calls.emplace_back("read");
    if (ImageReadObserver != nullptr) ImageReadObserver();
    Image* image = nullptr;
    // For memory, `stream` points to two 32-bit values, the data address and then the length; for
    // a file it is the path itself. Any other kind, or a zero stream, leaves the image null and
    // imagesRead unchanged.
    if (kind == kStreamMemory && stream != 0)
        image = DecodeBmp(At<const uint8_t>(GetU32(stream)), GetU32(stream + 4));
    else if (kind == kStreamFile && stream != 0)
        image = ReadFile(At<const char>(stream));
    if (image != nullptr) ++Images.imagesRead;
    return Addr(image);
}

__attribute__((cdecl)) void ImageMakeMask(uint32_t image) {
    Images.calls.emplace_back("make mask");
    Image* i = AsImage(image);
    if (i == nullptr) return;
    i->brightness.resize(i->pixels.size());
    for (size_t n = 0; n < i->pixels.size(); ++n) {
        const Rgba c = i->pixels[n];
        // Adding 1 before dividing rounds the average to the nearest whole number: a sum of 5
        // gives 2 and a sum of 4 gives 1. The largest sum, 765, still gives 255.
        i->brightness[n] = static_cast<uint8_t>((c.r + c.g + c.b + 1) / 3);
    }
    i->maskReady = true;
}

__attribute__((cdecl)) void ImageApplyMask(uint32_t image, uint32_t mask) {
    Images.calls.emplace_back("apply mask");
    Image* i = AsImage(image);
    const Image* m = AsImage(mask);
    // The mask must have been through ImageMakeMask and match the picture's size, because the loop
    // uses one index for both. Otherwise the picture keeps its opacity.
    if (i == nullptr || m == nullptr || !m->maskReady || m->width != i->width || m->height != i->height)
        return;
    for (size_t n = 0; n < i->pixels.size(); ++n)
        i->pixels[n].a = m->brightness[n];
}

// All four outputs are written even for an unknown image, so the pointers must be valid. Such an
// image reports 0 x 0, a size RasterCreate refuses.
__attribute__((cdecl)) void ImageRasterFormat(uint32_t image, int32_t, int32_t* width, int32_t* height,
                                              int32_t* depth, int32_t* format) {
    Images.calls.emplace_back("raster format");
    const Image* i = AsImage(image);
    *width = i != nullptr ? i->width : 0;
    *height = i != nullptr ? i->height : 0;
    *depth = kRasterDepth;
    *format = kRasterFormat8888;
}

__attribute__((cdecl)) uint32_t RasterCreate(int32_t width, int32_t height, int32_t, int32_t) {
    Images.calls.emplace_back("raster create");
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return 0;
    auto r = std::make_unique<Raster>();
    r->width = width;
    r->height = height;
    // Starts fully transparent and stays so until RasterSetImage finds an image of the same size.
    r->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Rgba{0, 0, 0, 0});
    g_rasters.push_back(std::move(r));
    return Addr(g_rasters.back().get());
}

__attribute__((cdecl)) uint32_t RasterSetImage(uint32_t raster, uint32_t image) {
    Images.calls.emplace_back("raster set image");
    Raster* r = AsRaster(raster);
    const Image* i = AsImage(image);
    // The pixels are copied, so the image can be destroyed afterwards. On a size mismatch the
    // raster is left as it was, and its handle is returned all the same.
    if (r != nullptr && i != nullptr && r->width == i->width && r->height == i->height) r->pixels = i->pixels;
    return raster;
}

__attribute__((cdecl)) void ImageDestroy(uint32_t image) {
    Images.calls.emplace_back("destroy");
    // A handle that is not in the list, such as one already destroyed, changes no count; the call
    // is still logged.
    for (auto it = g_images.begin(); it != g_images.end(); ++it)
        if (Addr(it->get()) == image) {
            g_images.erase(it);
            ++Images.imagesDestroyed;
            return;
        }
}

__attribute__((cdecl)) uint32_t TextureCreate(uint32_t raster) {
    Images.calls.emplace_back("texture create");
    const Raster* r = AsRaster(raster);
    if (r == nullptr) return 0;
    Texture* t = NewTexture(r->width, r->height);
    // Replaces the transparent texels NewTexture filled in; raster and texture have the same size,
    // so the texel count still fits. The raster stays in its list until the next LayImages.
    t->texels = r->pixels;
    ++Images.texturesMade;
    return Addr(t);
}

// Handles from an earlier layout are no longer found after this. ImageReadObserver is not reset.
void LayImages() {
    Images = {};
    g_images.clear();
    g_rasters.clear();
    PlaceRoutine(kImageReadBmp(), reinterpret_cast<const void*>(&ImageReadBmp), "image reader");
    // The reader's push of its stream kind, as the host's code has it.
    Claim(kImageReadBmp() + kStreamKindOffset - 1, 2, "image reader stream kind");
    PutU8(kImageReadBmp() + kStreamKindOffset - 1, 0x6A); // push imm8
    // Starts in file mode; reading from memory needs this byte set to 3 first.
    PutU8(kImageReadBmp() + kStreamKindOffset, kStreamFile);
    PlaceRoutine(kImageMakeMask(), reinterpret_cast<const void*>(&ImageMakeMask), "image make mask");
    PlaceRoutine(kImageApplyMask(), reinterpret_cast<const void*>(&ImageApplyMask), "image apply mask");
    PlaceRoutine(kImageRasterFormat(), reinterpret_cast<const void*>(&ImageRasterFormat),
                 "image raster format");
    PlaceRoutine(kRasterCreate(), reinterpret_cast<const void*>(&RasterCreate), "raster create");
    PlaceRoutine(kRasterSetImage(), reinterpret_cast<const void*>(&RasterSetImage), "raster set image");
    PlaceRoutine(kImageDestroy(), reinterpret_cast<const void*>(&ImageDestroy), "image destroy");
    PlaceRoutine(kTextureCreate(), reinterpret_cast<const void*>(&TextureCreate), "texture create");
}
// Before the renderer's layer, which frees every texture of the previous image.
SIM_LAYER(39, LayImages);

} // namespace

// Goes up with each decoded BMP, down with each successful ImageDestroy, and back to 0 when the
// image is laid again.
int LiveImages() {
    return static_cast<int>(g_images.size());
}
uint32_t StreamKindAddress() {
    return kImageReadBmp() + kStreamKindOffset;
}

} // namespace sim
