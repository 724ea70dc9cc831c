// The host's 2D renderer: framebuffer, textures, rectangles and sprites.
//
// The host's choices made here: a rectangle covers the pixels whose centres lie inside it (left and
// top edges included); a sprite's texture is stretched over its rectangle with the texels each pixel
// covers averaged (alpha-weighted), then multiplied by the colour; everything is blended over the
// framebuffer by its alpha. A sprite without a texture draws nothing.
#include "sim/draw/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stb/stb_image_write.h>

#include "kit/host_call.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/os.h"
#include "sim/host/sites.h"
#include "sim/world/input.h"

namespace sim {

// Keeps the host's framebuffer and textures and draws rectangles and sprites into them in
// software. LayRenderer places the routines and marks the framebuffer size as unset; BeginDrawing
// then opens each drawing stage by emptying the log, matching the framebuffer to the screen and
// painting the backdrop. DrawRect and DrawSprite log what they were asked before any pixel is
// touched, so the log is complete even while pixel drawing is off. Pixels of rectangles and
// textures pass through PixelSpan, which clips, and Blend, which relies on that clipping.
RenderLog Render;

namespace {

constexpr uint32_t kTextureMagic = 0x54584554; // "TEXT"

constexpr Ed kDrawRect = {0x51F970, 0x51FBA0};
constexpr Ed kDrawSprite = {0x51ED50, 0x51EF80};
constexpr Ed kSpriteSync = {0x51EAE0, 0x51ED10};

// Owns every texture; the pointers handed out stay good until LayRenderer clears the list.
std::vector<std::unique_ptr<Texture>> g_textures;
int g_width = 0, g_height = 0;
std::vector<Rgba> g_pixels;

// Follows the width and height in the host's screen structure. An unchanged size keeps the pixels;
// a new one reallocates them as opaque black, which invalidates pointers from FramebufferPixels.
void Resize() {
    const int w = static_cast<int>(GetU32(ScreenAddress() + 12));
    const int h = static_cast<int>(GetU32(ScreenAddress() + 16));
    if (w == g_width && h == g_height) return;
    g_width = std::clamp(w, 0, 8192);
    g_height = std::clamp(h, 0, 8192);
    g_pixels.assign(static_cast<size_t>(g_width) * static_cast<size_t>(g_height), Rgba{0, 0, 0, 255});
}

// Rounds to the nearest whole number and limits the result to 0..255, so 127.5 becomes 128 and 300
// becomes 255.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

bool g_drawPixels = true;

// Does no bounds check: x and y must already be inside the framebuffer. With a = 0.25, a source of
// 200 over 100 gives 50 + 75 = 125. The result is stored as opaque.
void Blend(int x, int y, float r, float g, float b, float a) {
    Rgba& d = g_pixels[static_cast<size_t>(y) * static_cast<size_t>(g_width) + static_cast<size_t>(x)];
    d.r = Byte(r * a + d.r * (1.0f - a));
    d.g = Byte(g * a + d.g * (1.0f - a));
    d.b = Byte(b * a + d.b * (1.0f - a));
    d.a = 255;
}

// Pixels whose centres lie in [left, right) x [top, bottom).
void PixelSpan(float a, float b, int limit, int& first, int& end) {
    // For a = 1.2 and b = 3.6 this gives first 1 and end 4: pixels 1, 2 and 3, with centres 1.5,
    // 2.5 and 3.5. Two shapes sharing an edge get the same number there, one as end and one as
    // first, so no pixel is blended twice.
    first = std::max(0, static_cast<int>(std::ceil(a - 0.5f)));
    end = std::min(limit, static_cast<int>(std::ceil(b - 0.5f)));
}

// The first texel whose centre lies at or after `a`: a pixel averages the texels whose centres its
// footprint covers (at least one, the nearest, when the texture is magnified).
int FirstCentre(float a) {
    return static_cast<int>(std::ceil(a - 0.5f));
}

const float* Floats(uint32_t p) {
    return At<float>(p);
}
Rgba Colour(uint32_t p) {
    const uint8_t* c = At<uint8_t>(p);
    return Rgba{c[0], c[1], c[2], c[3]};
}

__attribute__((cdecl)) void DrawRect(uint32_t rect, uint32_t colour) {
    const HostDrawingTimer timer;
    const float* r = Floats(rect);
    const Rgba c = Colour(colour);
    Render.draws.push_back({DrawCall::Rect, r[0], r[1], r[2], r[3], c, 0, nullptr});
    Render.calls.emplace_back("draw rect");
    int x0, x1, y0, y1;
    // The edges are put in order first, so a rectangle passed with left and right or top and
    // bottom swapped still fills.
    PixelSpan(std::min(r[0], r[2]), std::max(r[0], r[2]), g_width, x0, x1);
    PixelSpan(std::min(r[3], r[1]), std::max(r[3], r[1]), g_height, y0, y1);
    const float a = c.a / 255.0f;
    if (!g_drawPixels) return;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Blend(x, y, c.r, c.g, c.b, a);
}

__attribute__((thiscall)) void DrawSprite(void* sprite, uint32_t rect, uint32_t colour) {
    const HostDrawingTimer timer;
    const float* r = Floats(rect);
    const Rgba c = Colour(colour);
    // The sprite's first field is its texture pointer; the log keeps the value it had at this
    // call.
    const void* texture = *static_cast<void* const*>(sprite);
    Render.draws.push_back({DrawCall::Sprite, r[0], r[1], r[2], r[3], c, Addr(sprite), texture});
    Render.calls.emplace_back("draw sprite");
    // A pointer that did not come from NewTexture draws nothing. The rectangle arrives as left,
    // bottom, right, top, hence the order r[0], r[3], r[2], r[1]. Unlike in DrawRect, swapped
    // edges are not put in order, and DrawTexture skips them.
    if (const Texture* t = AsTexture(texture))
        DrawTexture(*t, 0, 0, static_cast<float>(t->width), static_cast<float>(t->height), r[0], r[3], r[2],
                    r[1], c);
}

__attribute__((cdecl)) void SpriteSync() {
    const HostDrawingTimer timer;
    Render.calls.emplace_back("sprite sync");
}

void LayRenderer() {
    g_textures.clear();
    // A size of -1 differs from any real screen size, so the next Resize allocates afresh instead
    // of keeping the previous layout's pixels.
    g_width = g_height = -1;
    ClearRenderLog();
    PlaceRoutine(kDrawRect(), reinterpret_cast<const void*>(&DrawRect), "draw rectangle");
    PlaceRoutine(kDrawSprite(), reinterpret_cast<const void*>(&DrawSprite), "draw sprite");
    PlaceRoutine(kSpriteSync(), reinterpret_cast<const void*>(&SpriteSync), "sprite sync");
}
// Has to run before the text layer at 41, whose font textures would otherwise be freed by the
// clearing here.
SIM_LAYER(40, LayRenderer);

void BeginDrawing() {
    ClearRenderLog();
    Resize();
    PaintBackdrop();
}
// Order 0 comes ahead of drawing registered at higher orders, which would otherwise be covered by
// the backdrop.
SIM_STAGE(Drawing, 0, BeginDrawing);

} // namespace

Texture* NewTexture(int width, int height) {
    auto t = std::make_unique<Texture>();
    t->magic = kTextureMagic;
    t->width = width;
    t->height = height;
    t->texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Rgba{0, 0, 0, 0});
    g_textures.push_back(std::move(t));
    return g_textures.back().get();
}

// Searches by address and does not read through `p`, so any pointer value may be passed.
const Texture* AsTexture(const void* p) {
    for (const auto& t : g_textures)
        if (t.get() == p) return t.get();
    return nullptr;
}

// Has no bounds check; x and y must lie inside the texture.
Rgba TexelAt(const Texture& t, int x, int y) {
    return t.texels[static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)];
}

int FramebufferWidth() {
    return g_width;
}
int FramebufferHeight() {
    return g_height;
}
// Outside the framebuffer, and before its first sizing, the answer is transparent black.
Rgba PixelAt(int x, int y) {
    if (x < 0 || y < 0 || x >= g_width || y >= g_height) return Rgba{0, 0, 0, 0};
    return g_pixels[static_cast<size_t>(y) * static_cast<size_t>(g_width) + static_cast<size_t>(x)];
}

void ClearFramebuffer(Rgba colour) {
    Resize();
    std::fill(g_pixels.begin(), g_pixels.end(), colour);
}

Rgba* FramebufferPixels() {
    return g_pixels.data();
}

void SetPixelDrawing(bool on) {
    g_drawPixels = on;
}

namespace {
double g_hostDrawingNs = 0;
} // namespace

double HostDrawingNs() {
    return g_hostDrawingNs;
}
void ResetHostDrawingNs() {
    g_hostDrawingNs = 0;
}
HostDrawingTimer::HostDrawingTimer() : start(NowNs()) {}
// DrawTexture has no timer of its own, because the routines that call it already hold one and the
// time would be counted twice.
HostDrawingTimer::~HostDrawingTimer() {
    g_hostDrawingNs += NowNs() - start;
}

void PaintBackdrop() {
    Resize();
    if (!g_drawPixels) return;
    // Three fifths of the height is sky: 360 rows of 600.
    const int horizon = g_height * 3 / 5;
    for (int y = 0; y < g_height; ++y) {
        Rgba c;
        if (y < horizon) {
            // Runs from 0 at the top towards 1 at the horizon. Halfway down the sky, t = 0.5 gives
            // the colour 115, 160, 210.
            const float t = static_cast<float>(y) / static_cast<float>(std::max(1, horizon));
            c = Rgba{Byte(70 + 90 * t), Byte(120 + 80 * t), Byte(190 + 40 * t), 255};
        } else {
            const float t =
                static_cast<float>(y - horizon) / static_cast<float>(std::max(1, g_height - horizon));
            c = Rgba{Byte(96 - 40 * t), Byte(110 - 40 * t), Byte(70 - 30 * t), 255};
        }
        for (int x = 0; x < g_width; ++x)
            g_pixels[static_cast<size_t>(y) * static_cast<size_t>(g_width) + static_cast<size_t>(x)] = c;
    }
}

bool WriteFramebufferPng(const char* path) {
    if (g_width <= 0 || g_height <= 0) return false;
    // Four channels per pixel and a stride of width * 4, as the rows are stored without padding.
    return stbi_write_png(path, g_width, g_height, 4, g_pixels.data(), g_width * 4) != 0;
}

void ClearRenderLog() {
    Render = {};
}

void ReadyGraphics() {
    // Sized first, so that whatever runs at the graphics-ready point finds a framebuffer matching
    // the screen.
    Resize();
    vt::CallCdecl<void>(Pieces.graphicsReady);
}

void ShutDownHost() {
    vt::CallCdecl<void>(Pieces.shutdown);
}

// Works backwards from the screen: each covered pixel's centre is mapped into the source
// rectangle, and the texels around that point are averaged.
void DrawTexture(const Texture& t, float sx0, float sy0, float sx1, float sy1, float left, float top,
                 float right, float bottom, Rgba colour) {
    // Empty or reversed rectangles end here, which also keeps the divisions below from dividing by
    // zero.
    if (!g_drawPixels || right <= left || bottom <= top || t.width <= 0 || t.height <= 0) return;
    int x0, x1, y0, y1;
    PixelSpan(left, right, g_width, x0, x1);
    PixelSpan(top, bottom, g_height, y0, y1);
    const float du = (sx1 - sx0) / (right - left); // texels per pixel
    const float dv = (sy1 - sy0) / (bottom - top);
    for (int y = y0; y < y1; ++y) {
        const float vc = sy0 + (static_cast<float>(y) + 0.5f - top) * dv;
        // The window is at least one texel wide. At dv = 2 the first pixel has vc = 1 and takes
        // texels 0 and 1; at dv = 0.25 the first four pixels all take texel 0.
        int ty0 = FirstCentre(vc - std::max(dv, 1.0f) * 0.5f);
        int ty1 = FirstCentre(vc + std::max(dv, 1.0f) * 0.5f);
        // Keeps the window inside the source rectangle and at least one texel high, so a glyph's
        // edge does not pick up the neighbouring cell of a font atlas.
        ty0 = std::clamp(ty0, static_cast<int>(sy0), static_cast<int>(sy1) - 1);
        ty1 = std::clamp(std::max(ty1, ty0 + 1), ty0 + 1, static_cast<int>(sy1));
        for (int x = x0; x < x1; ++x) {
            const float uc = sx0 + (static_cast<float>(x) + 0.5f - left) * du;
            int tx0 = FirstCentre(uc - std::max(du, 1.0f) * 0.5f);
            int tx1 = FirstCentre(uc + std::max(du, 1.0f) * 0.5f);
            tx0 = std::clamp(tx0, static_cast<int>(sx0), static_cast<int>(sx1) - 1);
            tx1 = std::clamp(std::max(tx1, tx0 + 1), tx0 + 1, static_cast<int>(sx1));
            float r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int ty = ty0; ty < ty1; ++ty)
                for (int tx = tx0; tx < tx1; ++tx) {
                    const Rgba s = TexelAt(t, tx, ty);
                    const float sa = s.a / 255.0f;
                    // Colours are weighted by alpha so that transparent texels do not darken
                    // edges: opaque white beside transparent black sums to 255 with a = 1, giving
                    // white at half opacity.
                    r += s.r * sa, g += s.g * sa, b += s.b * sa, a += sa;
                    ++n;
                }
            // With no opacity at all there is nothing to blend, and r / a below would divide by
            // zero.
            if (a <= 0.0f) continue;
            // Opacity is averaged over all n texels, while colour is divided by the summed alpha;
            // both are then scaled by the tint, where 255 leaves them unchanged.
            const float alpha = a / static_cast<float>(n) * (colour.a / 255.0f);
            Blend(x, y, r / a * colour.r / 255.0f, g / a * colour.g / 255.0f, b / a * colour.b / 255.0f,
                  alpha);
        }
    }
}

} // namespace sim
