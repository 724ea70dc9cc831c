// What head-bob does to the camera the host receives, in figures: the plug-in as the host loads it,
// the simulator's walk, run and crouch, at several frame rates.
//
// For each frame time the same session runs with head-bob 1 and with 0 (and with a value between):
// the camera's height over the character and its side position, each peak to peak over the last
// whole cycle of a walk and of a run; how soon after a crouch begins (and after standing up begins)
// the camera stays within 1 cm of its new height for good; and how far the camera ever lies from the
// head, taken from the run at head-bob 1 frame by frame (the simulator's head moves by host time
// alone, so both runs see the same head). Host time only: the figures do not depend on the machine.
//
// Usage: vantorel-head-bob-bench
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/session.h"
#include "sim/programs/arguments.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/skeleton.h"

namespace {

namespace fs = std::filesystem;

struct Sample {
    float height, side; // the camera over the character: up, and along its right
};

// The stretches of a session, by host time.
constexpr int kWalkMs = 4000, kRunMs = 4000, kStandMs = 1500, kCrouchedMs = 1500, kUpMs = 1500;

struct Stretches {
    std::vector<Sample> walk, run, crouch, up;
};

Sample CameraOverCharacter() {
    const float* camera = sim::At<float>(sim::CameraAddress() + sim::cam::kPosition);
    const float* body = sim::At<float>(sim::World.player + sim::kCharacterMatrix + 48);
    const float* forward = sim::At<float>(sim::World.player + sim::kCharacterMatrix + 16);
    const float flat = std::sqrt(forward[0] * forward[0] + forward[1] * forward[1]);
    const float sx = forward[1] / flat, sy = -forward[0] / flat;
    return {camera[2] - body[2], (camera[0] - body[0]) * sx + (camera[1] - body[1]) * sy};
}

Stretches RunSession(const char* headBob, uint32_t ms) {
    const fs::path dir = fs::temp_directory_path() / "vantorel-head-bob-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    std::ofstream("Vantorel.ini", std::ios::binary) << "head-bob = " << headBob << "\n";
    sim::Gait = {};
    sim::Session session(sim::kEdition10);
    if (!session.Loaded()) {
        std::fprintf(stderr, "could not load the plug-in: %s\n", session.Error());
        std::exit(1);
    }
    sim::RunFrame(16);
    sim::CameraNext.zoom = 4.0f;
    sim::RunFrame(16);
    sim::CameraNext.zoom = 1.0f;
    sim::RunFrame(16);
    Stretches s;
    auto run = [&](int totalMs, std::vector<Sample>* into) {
        for (int t = 0; t < totalMs; t += static_cast<int>(ms)) {
            sim::RunFrame(ms);
            if (into != nullptr) into->push_back(CameraOverCharacter());
        }
    };
    sim::Gait.speed = 1.4f;
    run(kWalkMs, &s.walk);
    sim::Gait.speed = 5.0f;
    run(kRunMs, &s.run);
    sim::Gait.speed = 0.0f;
    run(kStandMs, nullptr);
    sim::Gait.crouched = true;
    run(kCrouchedMs, &s.crouch);
    sim::Gait.crouched = false;
    run(kUpMs, &s.up);
    sim::Gait = {};
    return s;
}

// Peak to peak of the latest `cycleMs` of a stretch.
float Sway(const std::vector<Sample>& v, uint32_t ms, float cycleSeconds, float Sample::*axis) {
    const size_t n = static_cast<size_t>(std::ceil(cycleSeconds * 1000.0f / static_cast<float>(ms)));
    float low = 1e9f, high = -1e9f;
    for (size_t i = v.size() - std::min(n, v.size()); i < v.size(); ++i) {
        low = std::min(low, v[i].*axis);
        high = std::max(high, v[i].*axis);
    }
    return high - low;
}

// Milliseconds from the stretch's start until the height stays within 1 cm of where it ends.
int Settled(const std::vector<Sample>& v, uint32_t ms) {
    const float final = v.back().height;
    size_t last = 0;
    for (size_t i = 0; i < v.size(); ++i)
        if (std::fabs(v[i].height - final) > 0.01f) last = i + 1;
    return static_cast<int>((last + 1) * ms);
}

float FarthestFromHead(const Stretches& head, const Stretches& camera) {
    float far = 0.0f;
    auto compare = [&](const std::vector<Sample>& a, const std::vector<Sample>& b) {
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            far = std::max(far, std::hypot(a[i].height - b[i].height, a[i].side - b[i].side));
    };
    compare(head.walk, camera.walk);
    compare(head.run, camera.run);
    compare(head.crouch, camera.crouch);
    compare(head.up, camera.up);
    return far;
}

} // namespace

constexpr const char* kUsage =
    "usage: vantorel-head-bob-bench\n"
    "  prints what head-bob does to the camera the host receives: sway over a walk and a run cycle,\n"
    "  how soon a crouch is reached, and the farthest the camera lies from the head, at 30 to 1000\n"
    "  frames a second (host time only, so the figures do not depend on the machine)\n";

int main(int argc, char** argv) {
    if (const int status = sim::ReadCounts(argc, argv, "vantorel-head-bob-bench", kUsage, {}); status >= 0)
        return status;
    const fs::path home = fs::current_path();
    std::printf(
        "head-bob: the camera over the character; sway peak to peak over the last cycle, mm; settled: "
        "ms from the start of the crouch (of standing up) until the camera stays within 1 cm of its "
        "new height (the head itself takes %.0f ms); farthest: mm from the head at any frame\n",
        static_cast<double>(sim::kCrouchSeconds * 1000.0f));
    std::printf("%-5s %-8s %11s %11s %11s %11s %9s %9s %9s\n", "fps", "head-bob", "walk up", "walk side",
                "run up", "run side", "crouch", "stand up", "farthest");
    for (uint32_t ms : {33u, 16u, 7u, 1u}) {
        const Stretches head = RunSession("1", ms);
        for (const char* bob : {"1", "0.5", "0"}) {
            const Stretches s = std::string(bob) == "1" ? head : RunSession(bob, ms);
            std::printf("%-5.0f %-8s %11.2f %11.2f %11.2f %11.2f %9d %9d %9.2f\n", 1000.0 / ms, bob,
                        Sway(s.walk, ms, sim::kWalkCycleSeconds, &Sample::height) * 1000.0,
                        Sway(s.walk, ms, sim::kWalkCycleSeconds, &Sample::side) * 1000.0,
                        Sway(s.run, ms, sim::kRunCycleSeconds, &Sample::height) * 1000.0,
                        Sway(s.run, ms, sim::kRunCycleSeconds, &Sample::side) * 1000.0, Settled(s.crouch, ms),
                        Settled(s.up, ms), FarthestFromHead(head, s) * 1000.0);
        }
    }
    fs::current_path(home);
    return 0;
}
