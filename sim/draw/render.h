// The host's 2D drawing: an RGBA framebuffer of the screen's size, host textures, filled rectangles,
// textured sprites and the text renderer with its font sprites. Everything drawn is also logged, so
// a test can ask both what the host was told and what ended up on the screen.
// Beside it in this folder: text.cpp, the host's images (images.h) and the PNG writer (png_writer.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// A host texture: RGBA texels, rows top first. The plug-in only ever holds pointers to these.
struct Texture {
    uint32_t magic;
    int width, height;
    std::vector<Rgba> texels;
};
// A new texture owned by the simulator (freed when the image is laid again).
Texture* NewTexture(int width, int height);
// `p` as a texture the host made, or nullptr.
const Texture* AsTexture(const void* p);
Rgba TexelAt(const Texture& t, int x, int y);

// The framebuffer, resized to HostScreen at every frame's drawing stage and at ReadyGraphics.
int FramebufferWidth();
int FramebufferHeight();
Rgba PixelAt(int x, int y);
// The framebuffer's pixels, rows top first (FramebufferWidth() per row); valid until the next resize.
Rgba* FramebufferPixels();
void ClearFramebuffer(Rgba colour);
// Paints the host's world backdrop (a sky and ground gradient), as the host does before its
// drawing site in every frame.
void PaintBackdrop();
bool WriteFramebufferPng(const char* path);
// Time spent inside the host's 2D and text routines since the last reset, in nanoseconds: what the
// host's own drawing costs a caller such as the settings window.
double HostDrawingNs();
void ResetHostDrawingNs();
// Adds the time from its construction to its destruction to HostDrawingNs (used by those routines).
struct HostDrawingTimer {
    HostDrawingTimer();
    ~HostDrawingTimer();
    HostDrawingTimer(const HostDrawingTimer&) = delete;
    HostDrawingTimer& operator=(const HostDrawingTimer&) = delete;
    double start;
};
// Long runs that look only at host memory can leave the pixels alone: every call is still made and
// logged, nothing is rasterised.
void SetPixelDrawing(bool on);

// What the host was asked to draw.
struct DrawCall {
    enum Kind : uint8_t { Rect, Sprite } kind;
    float left, bottom, right, top; // as passed
    Rgba colour;
    uint32_t sprite;     // the sprite a Sprite call was made on
    const void* texture; // its texture at the time
};
struct PrintedText {
    std::string text; // the 16-bit text, narrowed (every code below 256)
    float x, y;
    int font;
    const void* fontTexture; // the texture the text was drawn with at the flush
    Rgba colour;
    float scaleX, scaleY;
    bool centred;
    float width; // in pixels, as laid out
};
struct RenderLog {
    std::vector<DrawCall> draws;
    std::vector<PrintedText> printed; // texts drawn by a flush, in order
    std::vector<std::string> calls;   // every call into the 2D and text routines, by name, in order
};
extern RenderLog Render;
// Empties the log (done at the start of every frame's drawing stage).
void ClearRenderLog();

// The text renderer's globals: the font sprites (a texture pointer each, font n at +4n) and the
// text state (u8 centring flag at +25, the flag after it at +26).
uint32_t FontSpritesAddress();
uint32_t TextStateAddress();
// The host's own font textures (what the font sprites hold when nobody has changed them).
const Texture* HostFont(int n);
// The texts queued and not yet flushed.
int QueuedTexts();
// The host printing a text of its own at (x, y) in screen pixels, in the style its text state holds
// (set it through the host's text routines or in the text state), drawn at the next flush.
void HostPrintsText(const std::string& text, float x, float y);

// The host reaching its graphics-ready point and its shutdown (the two hooked sites).
void ReadyGraphics();
void ShutDownHost();

// Draws a texture's source rectangle (texels) over a screen rectangle, averaging the texels each
// pixel covers, modulated by `colour`, blended over the framebuffer by alpha.
void DrawTexture(const Texture& t, float sx0, float sy0, float sx1, float sy1, float left, float top,
                 float right, float bottom, Rgba colour);

} // namespace sim
