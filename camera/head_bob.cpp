#include "camera/head_bob.h"

#include <cmath>

#include "kit/host_player.h"
#include "kit/mode_state.h"
#include "settings/ini_values.h"

namespace vt {

namespace {

// One frame's camera over the character: its time weight and its offset along the character's
// side and up axes. Enough samples for the longer window at 1000 frames a second.
struct BobSample {
    float seconds;
    float side;
    float height;
};
constexpr int kBobSamples = 1024;

struct HeadBobStateBlock {
    BobSample samples[kBobSamples]; // a ring; `newest` the latest
    int count;
    int newest;
};
HeadBobStateBlock g_bob;

void Forget() {
    g_bob.count = 0;
}

void Add(const BobSample& s) {
    g_bob.newest = (g_bob.newest + 1) % kBobSamples;
    g_bob.samples[g_bob.newest] = s;
    if (g_bob.count < kBobSamples) ++g_bob.count;
}

// The time-weighted average of the latest `window` seconds of samples (the oldest one counted in
// part).
float Average(float window, float BobSample::*component) {
    float weight = 0.0f, sum = 0.0f;
    for (int i = 0; i < g_bob.count && weight < window; ++i) {
        const BobSample& s = g_bob.samples[(g_bob.newest - i + kBobSamples) % kBobSamples];
        const float w = std::fmin(s.seconds, window - weight);
        sum += s.*component * w;
        weight += w;
    }
    return weight > 0.0f ? sum / weight : 0.0f;
}

} // namespace

void CalmHeadBob(HostMatrix& view, uint32_t character) {
    const float bob = IniSettings.headBob;
    if (bob >= 1.0f || HostField<uint8_t>(character, kCharacterInVehicle) != 0) {
        Forget();
        return;
    }
    if (ModeState.previousViewKind == None) Forget(); // the mode's first frame: no history of this spell
    const HostMatrix& body = HostField<HostMatrix>(character, kCharacterMatrix);
    // The character's side axis, level: to the right of its forward row.
    const float fx = body.forward[0], fy = body.forward[1];
    const float flat = std::sqrt(fx * fx + fy * fy);
    if (!(flat > 1e-6f)) return; // a character facing straight up or down has no side
    const float sx = fy / flat, sy = -fx / flat;
    float* p = view.position;
    const float dx = p[0] - body.position[0], dy = p[1] - body.position[1];
    const float side = dx * sx + dy * sy;
    const float height = p[2] - body.position[2];
    const float seconds = static_cast<float>(ModeState.frameDeltaMs) / 1000.0f;
    // The first sample stands for the whole window, so the camera starts where the head is.
    if (g_bob.count == 0)
        Add({kSideWindowSeconds, side, height});
    else if (seconds > 0.0f)
        Add({seconds, side, height});
    const float calmSide = Average(kSideWindowSeconds, &BobSample::side);
    const float calmHeight = Average(kHeightWindowSeconds, &BobSample::height);
    float moveSide = (calmSide + bob * (side - calmSide)) - side;
    float moveUp = (calmHeight + bob * (height - calmHeight)) - height;
    const float reach = std::sqrt(moveSide * moveSide + moveUp * moveUp);
    if (reach > kHeadBobReach) {
        moveSide *= kHeadBobReach / reach;
        moveUp *= kHeadBobReach / reach;
    }
    p[0] += moveSide * sx;
    p[1] += moveSide * sy;
    p[2] += moveUp;
}

} // namespace vt
