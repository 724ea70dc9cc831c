#include "sim/programs/demo/viewer.h"

#include <cmath>
#include <memory>

#include "kit/host_call.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/programs/demo/host_side.h"
#include "sim/programs/demo/scene.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/projection.h"

namespace demo {

namespace {

bool g_drawWorld = false;
std::unique_ptr<Canvas> g_target; // over the host's framebuffer
Renderer g_renderer;
std::vector<DrawnGlow> g_glows;

// Lamp glow radius in units of the host's sprite size (its size of 1 m, the way its projection reports).
constexpr float kGlowRadius = 0.45f;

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

    // The host's renderer sets its view matrix from the camera, then draws its sprites: each lamp's
    // glow is projected through the host's sprite sites, so through the plug-in's projection.
    const Frame vm = ViewMatrixFor(view, w, h);
    sim::SetViewMatrix({{vm.right.x, vm.right.y, vm.right.z},
                        {vm.forward.x, vm.forward.y, vm.forward.z},
                        {vm.up.x, vm.up.y, vm.up.z},
                        {vm.origin.x, vm.origin.y, vm.origin.z}});
    int site = 0;
    g_glows.clear();
    for (const Vec3& lamp : LampHeads()) {
        const float world[3] = {lamp.x, lamp.y, lamp.z};
        const sim::Projected p = sim::ProjectThroughHost(site++ % sim::kProjectSiteCount, world, 1u);
        const float radius = p.visible != 0 ? p.width * kGlowRadius : 0.0f;
        g_glows.push_back({p.screen[0], p.screen[1], p.screen[2], radius});
        if (radius > 0) g_renderer.Glow(p.screen[0], p.screen[1], p.screen[2], radius, {255, 214, 120, 230});
    }
}

// After the host has cleared its framebuffer (its drawing stage at order 0).
SIM_STAGE(Drawing, 10, DrawHostFrame);

} // namespace

void DrawWorldEachFrame(bool on) {
    g_drawWorld = on;
    if (!on) g_target.reset();
}

const std::vector<DrawnGlow>& LastGlows() {
    return g_glows;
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

} // namespace demo
