// The host's text renderer: texts are printed into a queue with the style current at the time (font,
// colour, scale, centring), each text keeping its own, and drawn at the flush, each in the texture its
// font has at the flush.
//
// The host's choices made here:
// - The style is the text state's (HostTextState), in the host's memory, where the setters write it:
//   +0 colour (red, green, blue, alpha), +4 and +8 the two scales (f32), +12 the width (f32), +16 the
//   font (i32), +20 the option (u8, set by HostTextOption), +25 the centring flag and +26 the flag
//   after it; 32 bytes in all.
// - A font is a square atlas texture with 16 cells a row (five sixty-fourths of it high), cell k holding the
// glyph of code 32 + k. Font n is
//   drawn with the texture the renderer took from font sprite n at its last sync (HostTextSync).
// - Scale 1.0 draws a cell 20 x 25 pixels; each glyph advances by its inked width in the cell plus
//   a sixteenth of the cell; a blank cell (the space) advances by three tenths of the cell.
// - A text is laid from its x, or centred on it while the text state's centring byte is 1 when
//   it is printed; y is the top of its cells.
// - HostTextBegin resets the style to font 0, white, scale 1; option and width are kept, unused.
//   The text state holds that style from the start.
// - The host's own fonts are plain box glyphs, one box per character, wider or narrower by code.
#include <algorithm>
#include <cstring>
#include <map>

#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"

namespace sim {

namespace {

constexpr Ed kFontSprites = {0x95CC04, 0x95CDBC};
constexpr uint32_t kFontCount = 4;
constexpr Ed kTextState = {0x8F317C, 0x8F3230};
constexpr uint32_t kTextStateSize = 0x20;
constexpr uint32_t kTextColour = 0;
constexpr uint32_t kTextScaleX = 4;
constexpr uint32_t kTextScaleY = 8;
constexpr uint32_t kTextWidth = 12;
constexpr uint32_t kTextFont = 16;
constexpr uint32_t kTextOptionSet = 20;
constexpr uint32_t kTextCentred = 25;

constexpr Ed kTextSync = {0x500BE0, 0x500CC0};
constexpr Ed kTextBegin = {0x501CF0, 0x501DD0};
constexpr Ed kTextSetFont = {0x501DB0, 0x501E90};
constexpr Ed kTextSetColour = {0x501BD0, 0x501CB0};
constexpr Ed kTextSetScale = {0x501B80, 0x501C60};
constexpr Ed kTextOption = {0x501DA0, 0x501E80};
constexpr Ed kTextSetWidth = {0x501CC0, 0x501DA0};
constexpr Ed kTextPrint = {0x500F50, 0x501030};
constexpr Ed kTextFlush = {0x501B50, 0x501C30};

constexpr float kCellWidthAtScale1 = 20.0f;
constexpr float kCellHeightAtScale1 = 25.0f;
constexpr int kCellsPerRow = 16;
constexpr int kCellRows = 10;
constexpr int kFirstCode = 32;
constexpr int kInkThreshold = 64;

struct Style {
    int font = 0;
    Rgba colour{255, 255, 255, 255};
    float scaleX = 1.0f, scaleY = 1.0f;
};

struct Queued {
    std::u16string text;
    float x, y;
    Style style;
    bool centred;
};

struct Metrics {
    int cellW, cellH;
    float advance[kCellsPerRow * kCellRows]; // texels
};

std::vector<Queued> g_queue;
const void* g_fontTexture[kFontCount]; // what the renderer took at its last sync
const Texture* g_hostFonts[kFontCount];
std::map<const Texture*, Metrics> g_metrics;

const Metrics& MetricsOf(const Texture& t) {
    auto found = g_metrics.find(&t);
    if (found != g_metrics.end()) return found->second;
    Metrics m{};
    m.cellW = t.width / kCellsPerRow;
    m.cellH = t.height * 5 / 64; // ten rows of cells, room left below them
    for (int k = 0; k < kCellsPerRow * kCellRows; ++k) {
        const int x0 = (k % kCellsPerRow) * m.cellW, y0 = (k / kCellsPerRow) * m.cellH;
        int right = -1;
        for (int y = y0; y < y0 + m.cellH && y < t.height; ++y)
            for (int x = x0; x < x0 + m.cellW; ++x)
                if (TexelAt(t, x, y).a >= kInkThreshold) right = std::max(right, x - x0);
        m.advance[k] =
            right < 0 ? 0.3f * static_cast<float>(m.cellW)
                      : static_cast<float>(right + 1) + std::max(1.0f, static_cast<float>(m.cellW) / 16.0f);
    }
    return g_metrics.emplace(&t, m).first->second;
}

// The style the text state holds now.
Style CurrentStyle() {
    const uint32_t state = kTextState();
    const uint8_t* c = At<uint8_t>(state + kTextColour);
    return Style{static_cast<int>(GetU32(state + kTextFont)), Rgba{c[0], c[1], c[2], c[3]},
                 GetF32(state + kTextScaleX), GetF32(state + kTextScaleY)};
}

// What HostTextBegin sets: font 0, white, scale 1.
void BeginStyle() {
    const uint32_t state = kTextState();
    const Style s{};
    PutU32(state + kTextFont, static_cast<uint32_t>(s.font));
    std::memcpy(At<uint8_t>(state + kTextColour), &s.colour, 4);
    PutF32(state + kTextScaleX, s.scaleX);
    PutF32(state + kTextScaleY, s.scaleY);
}

int CellOf(char16_t c) {
    const int k = static_cast<int>(c) - kFirstCode;
    return k >= 0 && k < kCellsPerRow * kCellRows ? k : 0;
}

float TextWidth(const Metrics& m, const Queued& q) {
    const float pixelsPerTexel = kCellWidthAtScale1 * q.style.scaleX / static_cast<float>(m.cellW);
    float w = 0;
    for (char16_t c : q.text)
        w += m.advance[CellOf(c)] * pixelsPerTexel;
    return w;
}

void DrawQueued(const Queued& q) {
    const void* fontTexture = q.style.font >= 0 && q.style.font < static_cast<int>(kFontCount)
                                  ? g_fontTexture[q.style.font]
                                  : nullptr;
    PrintedText p{};
    for (char16_t c : q.text)
        p.text.push_back(static_cast<char>(c < 256 ? c : '?'));
    p.x = q.x, p.y = q.y, p.font = q.style.font, p.fontTexture = fontTexture, p.colour = q.style.colour;
    p.scaleX = q.style.scaleX, p.scaleY = q.style.scaleY, p.centred = q.centred;
    const Texture* t = AsTexture(fontTexture);
    if (t != nullptr) {
        const Metrics& m = MetricsOf(*t);
        p.width = TextWidth(m, q);
        const float cellW = kCellWidthAtScale1 * q.style.scaleX, cellH = kCellHeightAtScale1 * q.style.scaleY;
        const float pixelsPerTexel = cellW / static_cast<float>(m.cellW);
        float pen = q.centred ? q.x - p.width * 0.5f : q.x;
        for (char16_t c : q.text) {
            const int k = CellOf(c);
            const float sx = static_cast<float>((k % kCellsPerRow) * m.cellW),
                        sy = static_cast<float>((k / kCellsPerRow) * m.cellH);
            DrawTexture(*t, sx, sy, sx + static_cast<float>(m.cellW), sy + static_cast<float>(m.cellH), pen,
                        q.y, pen + cellW, q.y + cellH, q.style.colour);
            pen += m.advance[k] * pixelsPerTexel;
        }
    }
    Render.printed.push_back(std::move(p));
}

__attribute__((cdecl)) void TextSync() {
    const HostDrawingTimer timer;
    Render.calls.emplace_back("text sync");
    for (uint32_t n = 0; n < kFontCount; ++n)
        g_fontTexture[n] = At<void*>(kFontSprites())[n];
}
__attribute__((cdecl)) void TextBegin() {
    const HostDrawingTimer timer;
    Render.calls.emplace_back("text begin");
    BeginStyle();
}
__attribute__((cdecl)) void TextSetFont(int32_t font) {
    const HostDrawingTimer timer;
    Render.calls.push_back("font " + std::to_string(font));
    PutU32(kTextState() + kTextFont, static_cast<uint32_t>(font));
}
__attribute__((cdecl)) void TextSetColour(uint32_t colour) {
    const HostDrawingTimer timer;
    Render.calls.emplace_back("colour");
    std::memcpy(At<uint8_t>(kTextState() + kTextColour), At<uint8_t>(colour), 4);
}
__attribute__((cdecl)) void TextSetScale(float x, float y) {
    const HostDrawingTimer timer;
    Render.calls.emplace_back("scale");
    PutF32(kTextState() + kTextScaleX, x);
    PutF32(kTextState() + kTextScaleY, y);
}
__attribute__((cdecl)) void TextOption() {
    const HostDrawingTimer timer;
    Render.calls.emplace_back("option");
    PutU8(kTextState() + kTextOptionSet, 1);
}
__attribute__((cdecl)) void TextSetWidth(float width) {
    const HostDrawingTimer timer;
    Render.calls.emplace_back("width");
    PutF32(kTextState() + kTextWidth, width);
}
__attribute__((cdecl)) void TextPrint(float x, float y, uint32_t text) {
    const HostDrawingTimer timer;
    Render.calls.emplace_back("print");
    Queued q{{}, x, y, CurrentStyle(), GetU8(kTextState() + kTextCentred) == 1};
    for (const char16_t* c = At<const char16_t>(text); *c != 0; ++c)
        q.text.push_back(*c);
    g_queue.push_back(std::move(q));
}
__attribute__((cdecl)) void TextFlush() {
    const HostDrawingTimer timer;
    Render.calls.emplace_back("flush");
    for (const Queued& q : g_queue)
        DrawQueued(q);
    g_queue.clear();
}

// A font of box glyphs: the outline of a box per character, its width varying with the code. The
// atlas is square, its cells a sixteenth of it wide and five sixty-fourths high.
const Texture* MakeHostFont(int cellW, int stroke) {
    Texture* t = NewTexture(cellW * kCellsPerRow, cellW * kCellsPerRow);
    const int cellH = t->height * 5 / 64;
    for (int k = 1; k < kCellsPerRow * kCellRows; ++k) {
        const int code = kFirstCode + k;
        if (code >= 127 && code <= 160) continue;
        const int x0 = (k % kCellsPerRow) * cellW + 1, y0 = (k / kCellsPerRow) * cellH + cellH / 5;
        const int w = cellW / 3 + (code * 7) % (cellW / 2), h = cellH * 3 / 5;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x < stroke || y < stroke || x >= w - stroke || y >= h - stroke)
                    t->texels[static_cast<size_t>(y0 + y) * static_cast<size_t>(t->width) +
                              static_cast<size_t>(x0 + x)] = Rgba{255, 255, 255, 255};
    }
    return t;
}

void LayText() {
    g_queue.clear();
    g_metrics.clear();
    g_hostFonts[0] = MakeHostFont(16, 2);
    g_hostFonts[1] = g_hostFonts[0];
    g_hostFonts[2] = MakeHostFont(16, 4);
    g_hostFonts[3] = g_hostFonts[0];
    Claim(kFontSprites(), 4 * kFontCount, "font sprites");
    for (uint32_t n = 0; n < kFontCount; ++n) {
        PutU32(kFontSprites() + 4 * n, Addr(g_hostFonts[n]));
        g_fontTexture[n] = g_hostFonts[n];
    }
    Claim(kTextState(), kTextStateSize, "text state");
    std::memset(At<void>(kTextState()), 0, kTextStateSize);
    BeginStyle();
    PlaceRoutine(kTextSync(), reinterpret_cast<const void*>(&TextSync), "text sync");
    PlaceRoutine(kTextBegin(), reinterpret_cast<const void*>(&TextBegin), "text begin");
    PlaceRoutine(kTextSetFont(), reinterpret_cast<const void*>(&TextSetFont), "text font");
    PlaceRoutine(kTextSetColour(), reinterpret_cast<const void*>(&TextSetColour), "text colour");
    PlaceRoutine(kTextSetScale(), reinterpret_cast<const void*>(&TextSetScale), "text scale");
    PlaceRoutine(kTextOption(), reinterpret_cast<const void*>(&TextOption), "text option");
    PlaceRoutine(kTextSetWidth(), reinterpret_cast<const void*>(&TextSetWidth), "text width");
    PlaceRoutine(kTextPrint(), reinterpret_cast<const void*>(&TextPrint), "text print");
    PlaceRoutine(kTextFlush(), reinterpret_cast<const void*>(&TextFlush), "text flush");
}
// After the renderer's layer: the host fonts are textures.
SIM_LAYER(41, LayText);

} // namespace

uint32_t FontSpritesAddress() {
    return kFontSprites();
}
uint32_t TextStateAddress() {
    return kTextState();
}
const Texture* HostFont(int n) {
    return n >= 0 && n < static_cast<int>(kFontCount) ? g_hostFonts[n] : nullptr;
}
int QueuedTexts() {
    return static_cast<int>(g_queue.size());
}
void HostPrintsText(const std::string& text, float x, float y) {
    std::u16string wide(text.begin(), text.end());
    TextPrint(x, y, Addr(wide.c_str()));
}

} // namespace sim
