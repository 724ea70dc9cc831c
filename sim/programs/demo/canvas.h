// The picture the demo writes: an RGBA framebuffer with a depth buffer for the 3D view, and the
// few drawing operations the demo's own overlays need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

struct Rgba {
    uint8_t r, g, b, a;
};

class Canvas {
  public:
    Canvas(int width, int height);
    // A canvas over pixels someone else owns (rows top to bottom, 4 bytes a pixel, no padding).
    Canvas(uint8_t* pixels, int width, int height);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    [[nodiscard]] int Width() const { return width_; }
    [[nodiscard]] int Height() const { return height_; }
    // Rows top to bottom, four bytes red, green, blue, alpha per pixel.
    [[nodiscard]] uint8_t* Pixels() { return data_; }
    [[nodiscard]] const uint8_t* Pixels() const { return data_; }
    [[nodiscard]] float* Depth() { return depth_.data(); }

    [[nodiscard]] Rgba At(int x, int y) const;
    // Source-over blend of `c` with its alpha.
    void Blend(int x, int y, Rgba c);
    void FillRect(int x0, int y0, int x1, int y1, Rgba c); // [x0, x1) x [y0, y1), blended
    // Text in the built-in stroke font; `scale` 1 is about 7 pixels high.
    void Text(float x, float y, const std::string& text, Rgba c, float scale = 1.0f);

    // Copies `src` into this canvas with its top-left corner at (x, y).
    void Paste(const Canvas& src, int x, int y) { Paste(src.data_, src.width_, src.height_, x, y); }
    void Paste(const uint8_t* rgba, int width, int height, int x, int y);
    [[nodiscard]] bool WritePng(const std::string& path) const;

  private:
    int width_, height_;
    std::vector<uint8_t> pixels_; // empty over someone else's pixels
    uint8_t* data_;
    std::vector<float> depth_;
};

} // namespace demo
