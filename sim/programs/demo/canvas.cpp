/*
 * Draws in software on RGBA pixels reached through `data_`, whether the canvas owns them or
 * borrows them. Text becomes rectangles, FillRect clips them, and Blend mixes each pixel; Paste
 * bypasses this and copies rows unblended. None of these drawing methods touches the depth buffer.
 */
#include "sim/programs/demo/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace demo {

// `data_` is taken from `pixels_`, so `pixels_` must stay declared before it in the class.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4, 0),
      data_(pixels_.data()), depth_(static_cast<size_t>(width) * height, 0.0f) {}

// The borrowed pixels are neither cleared nor freed, and must outlive the canvas.
Canvas::Canvas(uint8_t* pixels, int width, int height)
    : width_(width), height_(height), data_(pixels), depth_(static_cast<size_t>(width) * height, 0.0f) {}

// Unlike Blend this has no bounds check, so the caller must keep x and y inside the canvas.
Rgba Canvas::At(int x, int y) const {
    const uint8_t* p = &data_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Canvas::Blend(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &data_[(static_cast<size_t>(y) * width_ + x) * 4];
    const int a = c.a;
    // For red 200 at alpha 128 over 100: (25600 + 12700) / 255 = 150, rounded down.
    p[0] = static_cast<uint8_t>((c.r * a + p[0] * (255 - a)) / 255);
    p[1] = static_cast<uint8_t>((c.g * a + p[1] * (255 - a)) / 255);
    p[2] = static_cast<uint8_t>((c.b * a + p[2] * (255 - a)) / 255);
    p[3] = 255;
}

void Canvas::FillRect(int x0, int y0, int x1, int y1, Rgba c) {
    // A rectangle wholly outside, or with its corners reversed, leaves the loops empty.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, width_), y1 = std::min(y1, height_);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Blend(x, y, c);
}

void Canvas::Text(float x, float y, const std::string& text, Rgba c, float scale) {
    // The stroke font gives quads of unit-sized segments; each quad is filled scaled about (x, y).
    static char buffer[99999];
    // The font routine takes a non-const, null-terminated char pointer, hence the copy.
    std::vector<char> s(text.begin(), text.end());
    s.push_back('\0');
    const int quads = stb_easy_font_print(0, 0, s.data(), nullptr, buffer, sizeof buffer);
    for (int q = 0; q < quads; ++q) {
        // A vertex takes 16 bytes (x, y, z and a colour), so v[0] and v[8] belong to vertices 0
        // and 2, the opposite corners.
        const float* v = reinterpret_cast<const float*>(buffer + q * 4 * 16);
        const float qx0 = v[0], qy0 = v[1], qx1 = v[8], qy1 = v[9];
        const int px0 = static_cast<int>(std::lround(x + qx0 * scale)),
                  py0 = static_cast<int>(std::lround(y + qy0 * scale));
        int px1 = static_cast<int>(std::lround(x + qx1 * scale)),
            py1 = static_cast<int>(std::lround(y + qy1 * scale));
        // Keeps thin strokes visible at small scales: at x 10 and scale 0.4, a segment from 0 to 1
        // rounds to 10 and 10, and is widened to 11.
        if (px1 == px0) ++px1;
        if (py1 == py0) ++py1;
        FillRect(px0, py0, px1, py1, c);
    }
}

void Canvas::Paste(const uint8_t* rgba, int width, int height, int x, int y) {
    for (int sy = 0; sy < height; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= height_) continue;
        // Clips the source columns: an image 100 wide at x = -30 on a canvas 640 wide keeps
        // columns 30 to 99, landing at canvas column 0.
        const int sx0 = std::max(0, -x), sx1 = std::min(width, width_ - x);
        if (sx1 <= sx0) continue;
        // The source must not overlap this canvas's pixels, as memcpy requires.
        std::memcpy(&data_[(static_cast<size_t>(dy) * width_ + x + sx0) * 4],
                    &rgba[(static_cast<size_t>(sy) * width + sx0) * 4], static_cast<size_t>(sx1 - sx0) * 4);
    }
}

bool Canvas::WritePng(const std::string& path) const {
    return stbi_write_png(path.c_str(), width_, height_, 4, data_, width_ * 4) != 0;
}

} // namespace demo
