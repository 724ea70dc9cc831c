// Cost of the sprite projection per call, beside the bare arithmetic it cannot avoid: one 3x4
// matrix-vector product and one division, written inline. Runs in the simulated host, with the
// plug-in's projection installed as start-up installs it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "camera/projection.h"
#include "kit/host_address.h"
#include "kit/host_call.h"
#include "plugin/startup.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/programs/arguments.h"
#include "sim/world/field_of_view.h"
#include "sim/world/input.h"
#include "sim/world/projection.h"

namespace {

constexpr int kPoints = 1024;
constexpr int kRounds = 200;
constexpr int kRuns = 60; // the passes take turns; each keeps its least time, the least disturbed
constexpr const char* kUsage =
    "usage: project_bench [runs]   (60 by default; each run times every pass once)\n";

struct Out {
    float screen[3];
    float width, height;
};

std::vector<float> g_world;
std::vector<Out> g_out;
float g_sink;

// Nanoseconds per point of one pass over the points.
double TimePass(void (*pass)()) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round)
        pass();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() /
           (static_cast<double>(kRounds) * kPoints);
}

// One product and one division per point, inline, reading the same view matrix in host memory.
void BarePass() {
    const float* m = sim::At<const float>(sim::ViewMatrixAddress());
    for (int i = 0; i < kPoints; ++i) {
        const float* p = &g_world[3 * static_cast<size_t>(i)];
        float v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = m[12 + k] + p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k];
        const float r = 1.0f / v[2];
        Out& o = g_out[static_cast<size_t>(i)];
        o.screen[0] = v[0] * r;
        o.screen[1] = v[1] * r;
        o.screen[2] = v[2];
        asm volatile("" : : "r"(&o) : "memory"); // one point at a time, as the host asks for them
    }
}

// The same with the product done by the host's matrix routine, which the projection must call.
void HostProductPass() {
    const uint32_t transform = sim::TransformPointAddress();
    const void* m = sim::At<const void>(sim::ViewMatrixAddress());
    for (int i = 0; i < kPoints; ++i) {
        float v[3];
        vt::CallCdecl<void*>(transform, v, m, &g_world[3 * static_cast<size_t>(i)]);
        const float r = 1.0f / v[2];
        Out& o = g_out[static_cast<size_t>(i)];
        o.screen[0] = v[0] * r;
        o.screen[1] = v[1] * r;
        o.screen[2] = v[2];
        asm volatile("" : : "r"(&o) : "memory");
    }
}

// Everything the projection does, inline: the host's matrix routine, the two tests, the screen
// point and the two sprite sizes scaled by the host's field of view.
void WholeInlinePass() {
    const uint32_t transform = sim::TransformPointAddress();
    const void* m = sim::At<const void>(sim::ViewMatrixAddress());
    const float* farClip = sim::At<const float>(sim::FarClipAddress());
    const float* fovDegrees = sim::At<const float>(sim::FovDegreesAddress());
    const int32_t* screen = sim::At<const int32_t>(sim::ScreenAddress());
    float visible = 0;
    for (int i = 0; i < kPoints; ++i) {
        float v[3];
        vt::CallCdecl<void*>(transform, v, m, &g_world[3 * static_cast<size_t>(i)]);
        Out& o = g_out[static_cast<size_t>(i)];
        o.screen[0] = v[0];
        o.screen[1] = v[1];
        o.screen[2] = v[2];
        if (v[2] <= 0.2f || v[2] >= *farClip) continue;
        const float r = 1.0f / v[2];
        const float wr = static_cast<float>(screen[3]) * r;
        const float hr = static_cast<float>(screen[4]) * r;
        o.screen[0] = wr * v[0];
        o.screen[1] = hr * v[1];
        o.width = wr / *fovDegrees * 70.0f;
        o.height = hr / *fovDegrees * 70.0f;
        visible += 1;
    }
    g_sink += visible;
}

void DirectPass() {
    float visible = 0;
    for (int i = 0; i < kPoints; ++i) {
        Out& o = g_out[static_cast<size_t>(i)];
        visible +=
            vt::ProjectToScreen(&g_world[3 * static_cast<size_t>(i)], o.screen, &o.width, &o.height, 1);
    }
    g_sink += visible;
}

// As the host's sprite code calls it: into the entry of HostProjectPoint, through the jump.
void HostEntryPass() {
    const uint32_t entry = sim::map::kProjectPoint();
    float visible = 0;
    for (int i = 0; i < kPoints; ++i) {
        Out& o = g_out[static_cast<size_t>(i)];
        visible += static_cast<uint8_t>(vt::CallCdecl<uint32_t>(entry, &g_world[3 * static_cast<size_t>(i)],
                                                                o.screen, &o.width, &o.height, 1u));
    }
    g_sink += visible;
}

} // namespace

int main(int argc, char** argv) {
    sim::Count runs{"runs", 1, kRuns};
    if (const int status = sim::ReadCounts(argc, argv, "project_bench", kUsage, {&runs}); status >= 0)
        return status;
    // The host laid and its edition known, as start-up finds it: the host's routines resolve by it.
    sim::LayHostImage(sim::kEdition10);
    vt::SetHostVersion(vt::RecogniseHostEdition());
    if (vt::InstallProjection() != vt::Status::Ok) {
        std::fprintf(stderr, "the projection could not be installed\n");
        return 1;
    }
    // A camera turned and moved away from the origin, so the product is a general one.
    sim::SetViewMatrix(sim::MatrixRows{
        {0.8f, 0.0f, 0.6f}, {-0.36f, 0.8f, 0.48f}, {-0.48f, -0.6f, 0.64f}, {3.0f, -2.0f, 80.0f}});
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> coordinate(-30.0f, 30.0f);
    g_world.resize(3 * kPoints);
    for (float& c : g_world)
        c = coordinate(random);
    g_out.resize(kPoints);

    struct Measure {
        const char* what;
        void (*pass)();
        double best;
    } measures[] = {
        {"bare arithmetic (3x4 product + 1 division, inline)", BarePass, 1e30},
        {"the same with the host's matrix routine", HostProductPass, 1e30},
        {"the projection's whole work, inline", WholeInlinePass, 1e30},
        {"ProjectToScreen, called directly", DirectPass, 1e30},
        {"ProjectToScreen, through the host's entry jump", HostEntryPass, 1e30},
    };
    for (long run = 0; run < runs.value; ++run)
        for (Measure& m : measures)
            m.best = std::min(m.best, TimePass(m.pass));
    const double bare = measures[0].best;
    for (const Measure& m : measures)
        std::printf("%-52s %6.2f ns per call  %.2f x bare\n", m.what, m.best, m.best / bare);
    return g_sink < 0 ? 1 : 0;
}
