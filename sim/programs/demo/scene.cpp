#include "sim/programs/demo/scene.h"

#include <cmath>

namespace demo {

namespace {

struct Block {
    Vec3 lo, hi;
    Rgba colour;
};

// Static blocks: crates near the start, an L of walls, a row of buildings across the road and a
// few towers far out so the horizon has landmarks in every direction.
const std::vector<Block>& Blocks() {
    static const std::vector<Block> blocks = [] {
        std::vector<Block> b;
        // Crates.
        b.push_back({{-3.0f, 5.0f, 0.0f}, {-2.0f, 6.0f, 1.0f}, {176, 124, 64, 255}});
        b.push_back({{-2.9f, 5.1f, 1.0f}, {-2.1f, 5.9f, 1.8f}, {190, 140, 72, 255}});
        b.push_back({{-1.6f, 5.3f, 0.0f}, {-0.8f, 6.1f, 0.8f}, {164, 110, 58, 255}});
        b.push_back({{1.5f, 9.0f, 0.0f}, {2.7f, 10.2f, 1.2f}, {176, 124, 64, 255}});
        // Walls: one along Y on the left, one along X at the far end.
        b.push_back({{-8.0f, -4.0f, 0.0f}, {-7.6f, 22.0f, 2.6f}, {200, 190, 172, 255}});
        b.push_back({{-8.0f, 22.0f, 0.0f}, {3.0f, 22.4f, 2.6f}, {188, 178, 160, 255}});
        b.push_back({{-5.0f, 14.0f, 0.0f}, {-1.0f, 14.3f, 1.2f}, {150, 150, 160, 255}});
        // Buildings across the road.
        const Rgba fronts[4] = {
            {150, 96, 80, 255}, {120, 130, 150, 255}, {170, 160, 120, 255}, {110, 120, 100, 255}};
        for (int i = 0; i < 8; ++i) {
            const float y0 = -20.0f + static_cast<float>(i) * 12.0f;
            const float hgt = 6.0f + static_cast<float>((i * 7) % 5) * 2.5f;
            b.push_back({{15.0f, y0, 0.0f}, {24.0f, y0 + 9.0f, hgt}, fronts[i % 4]});
        }
        // Towers far out.
        b.push_back({{-60.0f, 40.0f, 0.0f}, {-48.0f, 52.0f, 30.0f}, {140, 146, 160, 255}});
        b.push_back({{40.0f, 80.0f, 0.0f}, {52.0f, 90.0f, 42.0f}, {150, 140, 150, 255}});
        b.push_back({{-40.0f, -70.0f, 0.0f}, {-28.0f, -58.0f, 24.0f}, {130, 140, 130, 255}});
        b.push_back({{30.0f, -60.0f, 0.0f}, {44.0f, -50.0f, 18.0f}, {160, 150, 130, 255}});
        return b;
    }();
    return blocks;
}

constexpr float kLampHeight = 4.6f;

const std::vector<Vec3>& LampBases() {
    static const std::vector<Vec3> bases = [] {
        std::vector<Vec3> v;
        for (int i = 0; i < 8; ++i)
            v.push_back({3.4f, -18.0f + static_cast<float>(i) * 10.0f, kGroundZ});
        for (int i = 0; i < 8; ++i)
            v.push_back({11.8f, -13.0f + static_cast<float>(i) * 10.0f, kGroundZ});
        return v;
    }();
    return bases;
}

void DrawLampPost(Renderer& r, Vec3 base) {
    const Frame at = HeadingFrame(0.0f, base);
    r.Box(at, {-0.07f, -0.07f, 0.0f}, {0.07f, 0.07f, kLampHeight}, {60, 64, 70, 255});
    r.Box(at, {-0.18f, -0.18f, kLampHeight}, {0.18f, 0.18f, kLampHeight + 0.12f}, {40, 40, 44, 255});
}

} // namespace

// Open windows: only the pillars and the roof frame the view from the seat.
void DrawCar(Renderer& r, const Frame& c) {
    const Rgba paint{182, 34, 38, 255}, dark{34, 34, 38, 255}, trim{70, 70, 76, 255}, seat{58, 52, 48, 255};
    const Rgba dash{44, 44, 50, 255};
    // Lower body: floor, doors, hood, boot, front and rear ends.
    r.Box(c, {-0.9f, -2.2f, -0.40f}, {0.9f, 2.2f, -0.30f}, dark);      // floor pan
    r.Box(c, {-0.92f, -1.25f, -0.35f}, {-0.84f, 0.85f, 0.28f}, paint); // left doors
    r.Box(c, {0.84f, -1.25f, -0.35f}, {0.92f, 0.85f, 0.28f}, paint);   // right doors
    r.Box(c, {-0.92f, 0.85f, -0.35f}, {0.92f, 2.25f, 0.22f}, paint);   // hood
    r.Box(c, {-0.92f, -2.25f, -0.35f}, {0.92f, -1.25f, 0.26f}, paint); // boot
    r.Box(c, {-0.85f, 2.25f, -0.30f}, {0.85f, 2.30f, 0.05f}, trim);    // grille
    // Headlights and tail lights.
    r.Box(c, {-0.80f, 2.25f, -0.02f}, {-0.45f, 2.31f, 0.12f}, {250, 246, 220, 255});
    r.Box(c, {0.45f, 2.25f, -0.02f}, {0.80f, 2.31f, 0.12f}, {250, 246, 220, 255});
    r.Box(c, {-0.85f, -2.31f, 0.0f}, {-0.5f, -2.25f, 0.14f}, {220, 30, 30, 255});
    r.Box(c, {0.5f, -2.31f, 0.0f}, {0.85f, -2.25f, 0.14f}, {220, 30, 30, 255});
    // Wheels.
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.45f, 1.45f})
            r.Box(c, {sx * 0.95f - 0.12f, sy - 0.34f, -0.55f}, {sx * 0.95f + 0.12f, sy + 0.34f, -0.12f},
                  {20, 20, 20, 255});
    // Cabin: dashboard, steering wheel, seats.
    r.Box(c, {-0.84f, 0.50f, 0.00f}, {0.84f, 0.90f, 0.18f}, dash);
    r.Box(c, {-0.62f, 0.60f, 0.18f}, {-0.14f, 0.74f, 0.23f}, {30, 30, 34, 255}); // instrument hood
    {
        // Steering wheel: a ring of eight segments in front of the driver, tilted towards him.
        const Vec3 centre{kDriverEye.x, 0.40f, 0.14f};
        const Vec3 ax{1, 0, 0}, ay = Normalised({0, 0.35f, 1.0f});
        for (int i = 0; i < 8; ++i) {
            const float a0 = static_cast<float>(i) * 0.785398f, a1 = a0 + 0.785398f;
            const Vec3 p0 = centre + ax * (0.17f * std::cos(a0)) + ay * (0.17f * std::sin(a0));
            const Vec3 p1 = centre + ax * (0.17f * std::cos(a1)) + ay * (0.17f * std::sin(a1));
            const Vec3 q0 = centre + ax * (0.14f * std::cos(a0)) + ay * (0.14f * std::sin(a0));
            const Vec3 q1 = centre + ax * (0.14f * std::cos(a1)) + ay * (0.14f * std::sin(a1));
            r.Quad(c.Apply(p0), c.Apply(p1), c.Apply(q1), c.Apply(q0), {24, 24, 26, 255});
        }
        r.Box(c, {kDriverEye.x - 0.03f, 0.42f, 0.0f}, {kDriverEye.x + 0.03f, 0.60f, 0.12f},
              {24, 24, 26, 255});
    }
    for (float sx : {-0.38f, 0.38f}) {
        r.Box(c, {sx - 0.25f, -0.62f, -0.30f}, {sx + 0.25f, -0.12f, -0.08f}, seat); // cushion
        r.Box(c, {sx - 0.24f, -0.72f, -0.05f}, {sx + 0.24f, -0.60f, 0.42f}, seat);  // back
    }
    r.Box(c, {-0.8f, -1.20f, -0.30f}, {0.8f, -0.75f, 0.0f}, seat); // rear bench
    // Pillars and roof.
    const float roof = 0.88f;
    for (float sx : {-0.86f, 0.86f}) {
        // A pillar: from the front of the door up to the roof, a painted face and a trim face.
        const Vec3 aBottom{sx, 0.85f, 0.28f}, aTop{sx * 0.94f, 0.25f, roof};
        for (int side = 0; side < 2; ++side) {
            const Vec3 in{side == 0 ? 0.0f : -sx * 0.06f, 0, 0};
            r.Quad(c.Apply(aBottom - Vec3{0, 0.07f, 0} + in), c.Apply(aBottom + in), c.Apply(aTop + in),
                   c.Apply(aTop - Vec3{0, 0.09f, 0} + in), side == 0 ? paint : trim);
        }
        r.Box(c, {sx - 0.04f, -0.86f, 0.28f}, {sx + 0.04f, -0.76f, roof}, paint); // B pillar
        const Vec3 cBottom{sx, -1.25f, 0.26f}, cTop{sx * 0.94f, -0.95f, roof};
        r.Quad(c.Apply(cBottom), c.Apply(cBottom + Vec3{0, 0.12f, 0}), c.Apply(cTop + Vec3{0, 0.10f, 0}),
               c.Apply(cTop), paint);
    }
    r.Box(c, {-0.82f, -0.95f, roof}, {0.82f, 0.25f, roof + 0.06f}, paint);                  // roof
    r.Box(c, {-0.78f, -0.90f, roof - 0.02f}, {0.78f, 0.20f, roof}, {120, 116, 110, 255});   // headliner
    r.Box(c, {0.0f, 0.16f, roof - 0.08f}, {0.14f, 0.19f, roof - 0.04f}, {30, 30, 34, 255}); // mirror
}

const std::vector<Vec3>& LampHeads() {
    static const std::vector<Vec3> heads = [] {
        std::vector<Vec3> v;
        for (const Vec3& b : LampBases())
            v.push_back(b + Vec3{0, 0, kLampHeight - 0.05f});
        return v;
    }();
    return heads;
}

void DrawFigure(Renderer& r, const Frame& me, bool seated) {
    const Rgba shirt{60, 96, 160, 255}, trousers{40, 40, 52, 255}, skin{220, 176, 140, 255},
        hair{50, 36, 28, 255};
    if (!seated) {
        r.Box(me, {-0.17f, -0.09f, 0.0f}, {-0.03f, 0.07f, 0.95f}, trousers);
        r.Box(me, {0.03f, -0.09f, 0.0f}, {0.17f, 0.07f, 0.95f}, trousers);
        r.Box(me, {-0.30f, -0.07f, 0.95f}, {-0.21f, 0.07f, 1.52f}, shirt); // arms
        r.Box(me, {0.21f, -0.07f, 0.95f}, {0.30f, 0.07f, 1.52f}, shirt);
    }
    r.Box(me, {-0.20f, -0.11f, 0.92f}, {0.20f, 0.11f, 1.55f}, shirt);
    r.Box(me, {-0.10f, -0.10f, 1.56f}, {0.10f, 0.12f, 1.82f}, skin);
    r.Box(me, {-0.11f, -0.12f, 1.78f}, {0.11f, 0.10f, 1.86f}, hair);
}

void DrawWorld(Renderer& r) {
    const Frame world;
    for (const Block& b : Blocks())
        r.Box(world, b.lo, b.hi, b.colour);
    for (const Vec3& base : LampBases())
        DrawLampPost(r, base);
}

} // namespace demo
