// A small software 3D renderer: sky and a ground grid traced per pixel, flat-shaded triangles with
// a depth buffer, and glowing sprites, drawn from a pinhole camera into an RGBA framebuffer.
#pragma once

#include <cstdint>

#include "sim/programs/demo/canvas.h"
#include "sim/programs/demo/math3d.h"

namespace demo {

// The camera a frame is drawn from. The field of view is horizontal, in degrees, across the whole
// width of the picture (the host's convention).
struct View {
    Vec3 position, right, forward, up;
    float fovDegrees;
};

constexpr float kNearPlane = 0.05f;

class Renderer {
  public:
    // Starts a frame: sky, then the ground plane z = groundZ with its grid and road; fills the depth
    // buffer (distance along the view direction; sky is infinitely far).
    void Begin(Canvas& canvas, const View& view, float groundZ);

    // A double-sided triangle in world coordinates, shaded by its facing towards the light.
    void Triangle(Vec3 a, Vec3 b, Vec3 c, Rgba colour);
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Rgba colour) {
        Triangle(a, b, c, colour);
        Triangle(a, c, d, colour);
    }
    // An axis-aligned box in the local coordinates of `frame`, from `lo` to `hi`.
    void Box(const Frame& frame, Vec3 lo, Vec3 hi, Rgba colour);

    // A glow centred on screen point (x, y) at view depth `depth`, `radius` pixels across to its
    // edge, added to what is behind it where nothing nearer covers its centre depth.
    void Glow(float x, float y, float depth, float radius, Rgba colour);

    // Screen position of a world point; false when it lies behind the near plane.
    [[nodiscard]] bool Project(Vec3 world, float& x, float& y, float& depth) const;

  private:
    void RasterTriangle(const Vec3* cam, Rgba colour);
    [[nodiscard]] Rgba Fogged(Rgba c, float depth) const;

    Canvas* canvas_ = nullptr;
    View view_{};
    float focal_ = 1.0f;
    float halfW_ = 0, halfH_ = 0;
};

// Sky colour towards the horizon (fog colour).
constexpr Rgba kHorizonColour{196, 214, 230, 255};

} // namespace demo
