#include "sim/demo/viewer.h"

#include <cmath>
#include <memory>

#include "core/host_call.h"
#include "sim/camera_object.h"
#include "sim/character.h"
#include "sim/frame.h"
#include "sim/host.h"
#include "sim/host_map.h"
#include "sim/render.h"
#include "sim/demo/host_side.h"
#include "sim/demo/scene.h"

namespace demo {

namespace {

bool g_drawWorld = false;
std::unique_ptr<Canvas> g_target; // over the host's framebuffer
bool g_hostProjection = false;
Renderer g_renderer;

constexpr float kGlowRadius = 0.32f; // metres of lamp glow per unit of the host's sprite size

// The host's projection entry: world point, screen point out, sprite width and height out, far test.
bool HostProjectionPresent() {
    return sim::GetU8(sim::map::kProjectPoint()) != 0xCC;
}

void DrawHostFrame() {
    if (!g_drawWorld) return;
    uint8_t* pixels = reinterpret_cast<uint8_t*>(sim::FramebufferPixels());
    const int w = sim::FramebufferWidth(), h = sim::FramebufferHeight();
    if (pixels == nullptr || w <= 0 || h <= 0) return;
    if (g_target == nullptr || g_target->Pixels() != pixels || g_target->Width() != w ||
        g_target->Height() != h)
        g_target = std::make_unique<Canvas>(pixels, w, h);
    const View view = HostView();
    g_renderer.Begin(*g_target, view, kGroundZ);
    DrawWorld(g_renderer);
    for (int i = 0; i < CarCount(); ++i)
        DrawCar(g_renderer, CarBody(CarAt(i)));
    // The other character the host keeps, wherever it stands.
    if (sim::World.other != 0) {
        const Frame other = ReadMatrix(sim::World.other + kObjectMatrix);
        if (Length(other.forward) > 0.5f) DrawFigure(g_renderer, other, false);
    }
    // The player's body, while the camera is outside it (the host's own camera).
    if (sim::World.player != 0) {
        const Frame me = ReadMatrix(sim::World.player + kObjectMatrix);
        if (Length(me.forward) > 0.5f && Length(view.position - (me.origin + me.up * 1.6f)) > 0.8f)
            DrawFigure(g_renderer, me, PlayerInCar());
    }

    g_hostProjection = HostProjectionPresent();
    for (const Vec3& lamp : LampHeads()) {
        float world[3] = {lamp.x, lamp.y, lamp.z}, screen[3] = {0, 0, 0}, spriteW = 0, spriteH = 0;
        if (g_hostProjection) {
            const bool visible = vt::CallCdecl<uint8_t>(sim::map::kProjectPoint(), world, screen, &spriteW,
                                                        &spriteH, uint8_t{1}) != 0;
            if (!visible) continue;
        } else {
            if (!g_renderer.Project(lamp, screen[0], screen[1], screen[2])) continue;
            spriteW = g_renderer.Focal() / screen[2];
        }
        g_renderer.Glow(screen[0], screen[1], screen[2], spriteW * kGlowRadius, {255, 214, 120, 230});
    }
}

// After the host has cleared its framebuffer (its drawing stage at order 0).
SIM_STAGE(Drawing, 10, DrawHostFrame);

} // namespace

void DrawWorldEachFrame(bool on) {
    g_drawWorld = on;
    if (!on) g_target.reset();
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
