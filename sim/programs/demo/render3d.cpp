/*
 * Draws a frame in software into a canvas's colour and depth buffers. Begin must come first: it
 * stores the canvas and the camera and fills every pixel with sky or ground, which also resets the
 * depth. Triangle, which Box reaches through Quad, then shades, clips and hands the pieces to
 * RasterTriangle, where the depth test settles what is visible. Glow reads depth without writing
 * it, so it belongs after the solid shapes. The canvas is held by pointer and must outlive the
 * drawing calls.
 */
#include "sim/programs/demo/render3d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace demo {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const Vec3 kLight = Normalised({-0.35f, -0.55f, 0.76f});
constexpr Rgba kZenithColour{92, 140, 204, 255};

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
uint8_t Mix(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t);
}
Rgba Mix(Rgba a, Rgba b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), 255};
}
Rgba Scale(Rgba c, float s) {
    auto ch = [s](uint8_t v) { return static_cast<uint8_t>(std::min(255.0f, static_cast<float>(v) * s)); };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

// The ground's pattern: grass with 2 m grid lines, a road along +Y with a dashed centre line.
constexpr float kRoadLeft = 4.0f, kRoadRight = 11.0f;

Rgba GroundColour(float x, float y, float footprint) {
    // How much of a pixel is covered by lines at every multiple of spacing. d is the distance to
    // the nearest one; the last factor fades lines thinner than a pixel, which would otherwise
    // look too strong far away. With v 3.9, spacing 2, half width 0.035 and footprint 0.2, d is
    // 0.1, the first factor 0.175 and the second 0.35, so the cover is about 0.06.
    auto lineCover = [footprint](float v, float spacing, float halfWidth) {
        const float d = std::fabs(v / spacing - std::round(v / spacing)) * spacing;
        const float fw = std::max(footprint, 1e-4f);
        return Clamp01((halfWidth + fw * 0.5f - d) / fw) * std::min(1.0f, 2.0f * halfWidth / fw);
    };
    if (x > kRoadLeft && x < kRoadRight) {
        Rgba c{74, 74, 78, 255};
        const float centre = (kRoadLeft + kRoadRight) * 0.5f;
        // Dashes repeat every 4 m, 2.2 m painted and the rest bare: y = 1 gives 1 and is painted,
        // y = 3 gives 3 and is not.
        const bool dash = std::fmod(std::fabs(y) + 100.0f, 4.0f) < 2.2f;
        if (dash) c = Mix(c, Rgba{230, 200, 60, 255}, lineCover(x - centre, 1000.0f, 0.08f));
        c = Mix(c, Rgba{220, 220, 220, 255}, lineCover(x - kRoadLeft - 0.25f, 1000.0f, 0.07f));
        c = Mix(c, Rgba{220, 220, 220, 255}, lineCover(x - kRoadRight + 0.25f, 1000.0f, 0.07f));
        return c;
    }
    const bool odd =
        ((static_cast<int>(std::floor(x / 8.0f)) + static_cast<int>(std::floor(y / 8.0f))) & 1) != 0;
    Rgba c = odd ? Rgba{104, 138, 82, 255} : Rgba{96, 128, 76, 255};
    const float cover = std::max(lineCover(x, 2.0f, 0.035f), lineCover(y, 2.0f, 0.035f));
    return Mix(c, Rgba{178, 196, 150, 255}, cover);
}

} // namespace

// Fog starts at depth 40 and is half at 120. The cap of 0.85, reached at 176, keeps far shapes
// from vanishing into the horizon colour.
Rgba Renderer::Fogged(Rgba c, float depth) const {
    return Mix(c, kHorizonColour, std::min(0.85f, Clamp01((depth - 40.0f) / 160.0f)));
}

void Renderer::Begin(Canvas& canvas, const View& view, float groundZ) {
    canvas_ = &canvas;
    view_ = view;
    view_.right = Normalised(view.right);
    view_.forward = Normalised(view.forward);
    view_.up = Normalised(view.up);
    halfW_ = static_cast<float>(canvas.Width()) * 0.5f;
    halfH_ = static_cast<float>(canvas.Height()) * 0.5f;
    // Focal length in pixels from the horizontal angle: 90 degrees over 640 pixels gives 320. The
    // vertical direction uses it too, so pixels are square.
    focal_ = halfW_ / std::tan(view.fovDegrees * 0.5f * 0.017453292f);

    const Vec3 p = view_.position, r = view_.right, f = view_.forward, u = view_.up;
    const int w = canvas.Width(), h = canvas.Height();
    uint8_t* px = canvas.Pixels();
    float* depth = canvas.Depth();
    for (int y = 0; y < h; ++y) {
        const float b = (halfH_ - static_cast<float>(y) - 0.5f) / focal_;
        const Vec3 rowDir = f + u * b;
        for (int x = 0; x < w; ++x) {
            const float a = (static_cast<float>(x) + 0.5f - halfW_) / focal_;
            // d is left unnormalised: with perpendicular axes its forward part is 1, so the ray
            // parameter t below is the view depth itself and can be compared with the depths in
            // RasterTriangle.
            const Vec3 d = rowDir + r * a;
            const float len = Length(d);
            Rgba c;
            float z = kInf;
            if (d.z < -1e-6f && p.z > groundZ) {
                const float t = (groundZ - p.z) / d.z;
                const Vec3 hit = p + d * t;
                const float footprint = t * len / focal_ / std::max(0.12f, -d.z / len);
                c = Fogged(GroundColour(hit.x, hit.y, footprint), t);
                z = t;
            } else {
                // The sky blends by the square root of the elevation, so the blue comes in quickly
                // above the horizon. Rays that do not rise, as from a camera below the ground
                // plane, get dark grey.
                const float e = d.z / len;
                c = e > 0 ? Mix(kHorizonColour, kZenithColour, std::sqrt(e)) : Rgba{60, 60, 64, 255};
            }
            uint8_t* q = px + (static_cast<size_t>(y) * w + x) * 4;
            q[0] = c.r, q[1] = c.g, q[2] = c.b, q[3] = 255;
            depth[static_cast<size_t>(y) * w + x] = z;
        }
    }
}

// On false, depth is set but x and y are left untouched.
bool Renderer::Project(Vec3 world, float& x, float& y, float& depth) const {
    const Vec3 d = world - view_.position;
    depth = Dot(d, view_.forward);
    if (depth <= kNearPlane) return false;
    x = halfW_ + Dot(d, view_.right) / depth * focal_;
    y = halfH_ - Dot(d, view_.up) / depth * focal_;
    return true;
}

void Renderer::Triangle(Vec3 a, Vec3 b, Vec3 c, Rgba colour) {
    Vec3 n = Normalised(Cross(b - a, c - a));
    // The normal is turned towards the camera, so the order of the corners does not matter to the
    // shading.
    if (Dot(n, view_.position - a) < 0) n = -n;
    const Rgba shaded = Scale(colour, 0.55f + 0.5f * std::max(0.0f, Dot(n, kLight)));

    // Camera coordinates (x right, y up, z along the view), clipped against the near plane.
    Vec3 in[3];
    const Vec3 world[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const Vec3 d = world[i] - view_.position;
        in[i] = {Dot(d, view_.right), Dot(d, view_.up), Dot(d, view_.forward)};
    }
    Vec3 poly[4];
    int n_ = 0;
    for (int i = 0; i < 3; ++i) {
        const Vec3 s = in[i], e = in[(i + 1) % 3];
        const bool sIn = s.z >= kNearPlane, eIn = e.z >= kNearPlane;
        if (sIn) poly[n_++] = s;
        if (sIn != eIn) {
            // Share of the edge up to the near plane: from z = -0.95 to 1.05 with the plane at
            // 0.05, t is 0.5. The ends lie on different sides of the plane, so the divisor is not
            // zero.
            const float t = (kNearPlane - s.z) / (e.z - s.z);
            poly[n_++] = s + (e - s) * t;
        }
    }
    for (int i = 1; i + 1 < n_; ++i) {
        const Vec3 tri[3] = {poly[0], poly[i], poly[i + 1]};
        RasterTriangle(tri, shaded);
    }
}

void Renderer::RasterTriangle(const Vec3* cam, Rgba colour) {
    float sx[3], sy[3], iz[3];
    for (int i = 0; i < 3; ++i) {
        iz[i] = 1.0f / cam[i].z;
        sx[i] = halfW_ + cam[i].x * iz[i] * focal_;
        sy[i] = halfH_ - cam[i].y * iz[i] * focal_;
    }
    // Twice the signed area. Its sign carries into inv, so the weights come out positive inside
    // the triangle for either corner order.
    const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (std::fabs(area) < 1e-8f) return;
    const int w = canvas_->Width(), h = canvas_->Height();
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    if (x0 > x1 || y0 > y1) return;
    const float inv = 1.0f / area;
    uint8_t* px = canvas_->Pixels();
    float* depth = canvas_->Depth();
    for (int y = y0; y <= y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        for (int x = x0; x <= x1; ++x) {
            const float pxc = static_cast<float>(x) + 0.5f;
            const float w0 = ((sx[1] - pxc) * (sy[2] - py) - (sx[2] - pxc) * (sy[1] - py)) * inv;
            const float w1 = ((sx[2] - pxc) * (sy[0] - py) - (sx[0] - pxc) * (sy[2] - py)) * inv;
            const float w2 = 1.0f - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // 1/z, unlike z, is linear across the screen: halfway between depths 1 and 3 the
            // result is 1.5, not 2.
            const float z = 1.0f / (w0 * iz[0] + w1 * iz[1] + w2 * iz[2]);
            float& dz = depth[static_cast<size_t>(y) * w + x];
            if (z >= dz) continue;
            dz = z;
            const Rgba c = Fogged(colour, z);
            uint8_t* q = px + (static_cast<size_t>(y) * w + x) * 4;
            q[0] = c.r, q[1] = c.g, q[2] = c.b, q[3] = 255;
        }
    }
}

void Renderer::Box(const Frame& frame, Vec3 lo, Vec3 hi, Rgba colour) {
    // Bits 0, 1 and 2 of a corner's index choose hi over lo in x, y and z, so corner 5 is hi.x,
    // lo.y, hi.z. The face table below relies on this numbering.
    Vec3 v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = frame.Apply({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    // Skip boxes wholly behind the camera before any per-face work.
    bool anyInFront = false;
    for (const Vec3& p : v)
        anyInFront = anyInFront || Dot(p - view_.position, view_.forward) > kNearPlane;
    if (!anyInFront) return;
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& f : faces)
        Quad(v[f[0]], v[f[1]], v[f[2]], v[f[3]], colour);
}

void Renderer::Glow(float x, float y, float depth, float radius, Rgba colour) {
    if (radius < 0.5f) radius = 0.5f;
    const int w = canvas_->Width(), h = canvas_->Height();
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    // Only the centre is tested, so a glow is shown or hidden as one piece; the slack of 0.25
    // allows for surfaces just in front of it. A centre off the canvas has no depth to test, and
    // the part that reaches the canvas is drawn.
    if (cx >= 0 && cy >= 0 && cx < w && cy < h &&
        canvas_->Depth()[static_cast<size_t>(cy) * w + cx] < depth - 0.25f)
        return; // its centre is hidden
    const int x0 = std::max(0, static_cast<int>(x - radius)),
              x1 = std::min(w - 1, static_cast<int>(x + radius));
    const int y0 = std::max(0, static_cast<int>(y - radius)),
              y1 = std::min(h - 1, static_cast<int>(y + radius));
    uint8_t* px = canvas_->Pixels();
    for (int yy = y0; yy <= y1; ++yy)
        for (int xx = x0; xx <= x1; ++xx) {
            const float dx = static_cast<float>(xx) + 0.5f - x, dy = static_cast<float>(yy) + 0.5f - y;
            const float d = std::sqrt(dx * dx + dy * dy) / radius;
            if (d >= 1.0f) continue;
            // The falloff is squared: halfway to the edge, with full alpha, a quarter of the
            // colour is added.
            const float k = (1.0f - d) * (1.0f - d) * static_cast<float>(colour.a) / 255.0f;
            uint8_t* q = px + (static_cast<size_t>(yy) * w + xx) * 4;
            q[0] = static_cast<uint8_t>(std::min(255.0f, q[0] + colour.r * k));
            q[1] = static_cast<uint8_t>(std::min(255.0f, q[1] + colour.g * k));
            q[2] = static_cast<uint8_t>(std::min(255.0f, q[2] + colour.b * k));
        }
}

} // namespace demo
