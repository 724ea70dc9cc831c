/*
 * Gathers camera samples into named stretches and turns each one that has samples into a line of
 * text. StartMeasuring opens a stretch, NoteCrouch and Measure write into the newest one while
 * g_on is set, and MeasuredLines reads the whole list without clearing it. The list and the switch
 * are shared at file level, so there is one set of measurements per process.
 */
#include "sim/programs/demo/measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/world/skeleton.h"

namespace demo {

namespace {

struct Sample {
    unsigned timeMs;
    float height, rightUp;
    bool inVehicle;
};
struct Stretch {
    std::string name;
    std::vector<Sample> samples;
    unsigned crouchMs = 0;
    bool crouched = false;
    bool walking = false; // the gait was a walk when the stretch began: its sway is over a walk cycle
};
std::vector<Stretch> g_stretches;
// While this is true g_stretches is not empty, because StartMeasuring sets it and appends in the
// same call; back() below relies on that.
bool g_on = false;

constexpr float kSettled = 0.01f; // a crouch has settled once the camera stays within 1 cm of its height

} // namespace

void StartMeasuring(const std::string& name) {
    g_on = name != "off";
    // Standing still counts as not walking, so such a stretch is judged over the run cycle.
    const bool walking = sim::Gait.speed > 0.0f && sim::Gait.speed < sim::kRunSpeed;
    if (g_on) g_stretches.push_back({name, {}, 0, false, walking});
}

void NoteCrouch(unsigned timeMs) {
    if (!g_on) return;
    g_stretches.back().crouchMs = timeMs;
    g_stretches.back().crouched = true;
}

void Measure(unsigned timeMs, float height, float rightUp, bool inVehicle) {
    if (g_on) g_stretches.back().samples.push_back({timeMs, height, rightUp, inVehicle});
}

std::vector<std::string> MeasuredLines() {
    std::vector<std::string> lines;
    for (const Stretch& s : g_stretches) {
        if (s.samples.empty()) continue;
        char line[256];
        const unsigned end = s.samples.back().timeMs;
        float low = 1e9f, high = -1e9f, roll = 0.0f, up = 0.0f;
        const float cycle = s.walking ? sim::kWalkCycleSeconds : sim::kRunCycleSeconds;
        for (const Sample& m : s.samples) {
            up = std::max(up, std::fabs(m.rightUp));
            roll = std::max(roll, std::asin(std::min(1.0f, std::fabs(m.rightUp))) * 57.295776f);
            // Only the last cycle counts towards the sway: with a 0.5 s cycle and a last sample at
            // 5000 ms, samples from 4500 ms on. Adding on the left avoids an unsigned subtraction
            // that would wrap when the stretch is shorter than a cycle.
            if (m.timeMs + static_cast<unsigned>(cycle * 1000.0f) < end) continue;
            low = std::min(low, m.height);
            high = std::max(high, m.height);
        }
        if (s.samples.back().inVehicle) {
            // In a vehicle the camera's height over the character follows the road, not a gait.
            std::snprintf(line, sizeof line, "  %s: roll up to %.2f deg (the right row's upward part %.2g)",
                          s.name.c_str(), static_cast<double>(roll), static_cast<double>(up));
        } else if (s.crouched) {
            const float final = s.samples.back().height;
            // The first frame from which on the camera stays within 1 cm.
            unsigned settledMs = s.crouchMs;
            bool off = true;
            // Each return into the band moves the time on. With a final height of 1.00 m and
            // heights of 1.50, 1.005, 1.03 and 1.00 at 100, 200, 300 and 400 ms, settledMs becomes
            // 200, then 400.
            for (const Sample& m : s.samples) {
                if (m.timeMs < s.crouchMs) continue;
                const bool within = std::fabs(m.height - final) <= kSettled;
                if (within && off) settledMs = m.timeMs;
                off = !within;
            }
            std::snprintf(line, sizeof line,
                          "  %s: within 1 cm of the crouched height %.2f s after the crouch began (%.2f s "
                          "after the head was down)",
                          s.name.c_str(), (settledMs - s.crouchMs) / 1000.0,
                          std::max(0.0, (settledMs - s.crouchMs) / 1000.0 - sim::kCrouchSeconds));
        } else {
            std::snprintf(line, sizeof line, "  %s: sway %.1f mm over a %s cycle (%.1f s)", s.name.c_str(),
                          (high - low) * 1000.0, s.walking ? "walk" : "run", static_cast<double>(cycle));
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace demo
