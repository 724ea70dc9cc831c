#include "sim/demo/viewer.h"

#include <cmath>

#include "core/host_call.h"
#include "sim/camera_object.h"
#include "sim/character.h"
#include "sim/frame.h"
#include "sim/host.h"
#include "sim/host_map.h"
#include "sim/demo/host_side.h"
#include "sim/demo/scene.h"

namespace demo {

namespace {

Canvas* g_target = nullptr;
bool g_hostProjection = false;
Renderer g_renderer;

constexpr float kGlowRadius = 0.32f; // metres of lamp glow per unit of the host's sprite size

// The host's projection entry: world point, screen point out, sprite width and height out, far test.
bool HostProjectionPresent() {
    return sim::GetU8(sim::map::kProjectPoint()) != 0xCC;
}

void DrawHostFrame() {
    if (g_target == nullptr) return;
    const View view = HostView();
    g_renderer.Begin(*g_target, view, kGroundZ);
    DrawWorld(g_renderer, ReadMatrix(Car() + kObjectMatrix));
    // The other character the host keeps, wherever it stands.
    if (sim::World.other != 0) {
        const Frame other = ReadMatrix(sim::World.other + kObjectMatrix);
        if (Length(other.forward) > 0.5f) DrawFigure(g_renderer, other, false);
    }
    // The player's body, while the camera is outside it (the host's own camera).
    if (sim::World.player != 0) {
        const Frame me = ReadMatrix(sim::World.player + kObjectMatrix);
        if (Length(view.position - (me.origin + Vec3{0, 0, 0.7f})) > 0.8f)
            DrawFigure(g_renderer, me, PlayerInCar());
    }

    g_hostProjection = HostProjectionPresent();
    for (const Vec3& lamp : LampHeads()) {
        float world[3] = {lamp.x, lamp.y, lamp.z}, screen[3] = {0, 0, 0}, w = 0, h = 0;
        if (g_hostProjection) {
            const bool visible =
                vt::CallCdecl<uint8_t>(sim::map::kProjectPoint(), world, screen, &w, &h, uint8_t{1}) != 0;
            if (!visible) continue;
        } else {
            if (!g_renderer.Project(lamp, screen[0], screen[1], screen[2])) continue;
            w = g_renderer.Focal() / screen[2];
        }
        g_renderer.Glow(screen[0], screen[1], screen[2], w * kGlowRadius, {255, 214, 120, 230});
    }
}

SIM_STAGE(Drawing, -100, DrawHostFrame);

} // namespace

void SetDrawTarget(Canvas* canvas) {
    g_target = canvas;
}

View HostView() {
    const Frame m = ReadMatrix(sim::map::kCamera + sim::cam::kMatrix);
    return {m.origin, -m.right, m.forward, m.up, HostFieldOfView()};
}

Frame ViewMatrixFor(const View& view, int width, int height) {
    const Vec3 r = Normalised(view.right), f = Normalised(view.forward), u = Normalised(view.up);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float focal = w * 0.5f / std::tan(view.fovDegrees * 0.5f * 0.017453292f);
    const Vec3 a = f * 0.5f + r * (focal / w), b = f * 0.5f - u * (focal / h);
    const Vec3 e = view.position;
    Frame m;
    m.right = {a.x, b.x, f.x};
    m.forward = {a.y, b.y, f.y};
    m.up = {a.z, b.z, f.z};
    m.origin = {-Dot(a, e), -Dot(b, e), -Dot(f, e)};
    return m;
}

bool GlowsUsedHostProjection() {
    return g_hostProjection;
}

} // namespace demo
