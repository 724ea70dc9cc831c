#include "camera/head_bob.h"

#include <cmath>

#include "camera/view_state.h"
#include "kit/host_player.h"
#include "kit/mode_state.h"
#include "settings/ini_values.h"

namespace vt {

namespace {

// The history of one axis in bins of kBinMs of host time, newest last in a ring: a bin holds how many
// milliseconds of frames it has taken and the sum of the head's place over them, weighed by those
// milliseconds. The bins cover the window and the one being filled, so a frame of any length (1000
// frames a second, or a long one) costs the same fixed storage.
constexpr int32_t kBinMs = 10;
constexpr int kBins = kCalmWindowMs / kBinMs + 1;
constexpr int32_t kRestartMs = 1;

struct Bin {
    int32_t ms;
    float sum;
};

struct CalmAxis {
    Bin bins[kBins];
    int newest; // the bin being filled
    int used;   // bins holding history, 0 when there is none
    float calm; // where the camera's place over the character was put last

    // The history starts again at `place`, as a moment's worth of it: the frames that follow make
    // the mean.
    void Restart(float place) {
        newest = 0;
        used = 1;
        bins[0] = {kRestartMs, place * static_cast<float>(kRestartMs)};
    }

    // A frame of `ms` with the head at `place`; a frame longer than the window fills it.
    void Add(float place, int32_t ms) {
        if (ms > kCalmWindowMs) ms = kCalmWindowMs;
        while (ms > 0) {
            if (bins[newest].ms == kBinMs) {
                newest = (newest + 1) % kBins;
                bins[newest] = {0, 0.0f};
                if (used < kBins) ++used;
            }
            Bin& b = bins[newest];
            const int32_t take = ms < kBinMs - b.ms ? ms : kBinMs - b.ms;
            b.ms += take;
            b.sum += place * static_cast<float>(take);
            ms -= take;
        }
    }

    // The mean over the latest kCalmWindowMs of history, or all of it when it is shorter; the oldest
    // bin counted in part.
    float Mean() const {
        int32_t total = 0;
        float sum = 0.0f;
        for (int i = 0; i < used && total < kCalmWindowMs; ++i) {
            const Bin& b = bins[(newest - i + kBins) % kBins];
            const int32_t left = kCalmWindowMs - total;
            if (b.ms <= left) {
                sum += b.sum;
                total += b.ms;
            } else {
                sum += b.sum * (static_cast<float>(left) / static_cast<float>(b.ms));
                total = kCalmWindowMs;
            }
        }
        return sum / static_cast<float>(total);
    }

    // This frame's calm place for the head at `place`, after `ms` of host time.
    float Calm(float place, int32_t ms) {
        if (used == 0) {
            Restart(place);
            calm = place;
            return calm;
        }
        Add(place, ms);
        float mean = Mean();
        // A large, lasting change (the head out of the band around the mean, or dragging the camera
        // along): the history starts again at the head.
        if (std::fabs(place - mean) > kCalmBand || std::fabs(place - calm) >= kCalmBand) {
            Restart(place);
            mean = place;
        }
        // Towards the mean at a bounded speed, so a new start of the history moves the camera in a
        // glide; never farther than the band from the head, so a large change drags it along at once.
        const float step = kCalmSpeed * static_cast<float>(ms) / 1000.0f;
        calm = mean > calm ? std::fmin(mean, calm + step) : std::fmax(mean, calm - step);
        calm = std::fmin(place + kCalmBand, std::fmax(place - kCalmBand, calm));
        return calm;
    }
};

struct HeadBobStateBlock {
    CalmAxis side;   // along the character's level right
    CalmAxis height; // along the world's up
};
HeadBobStateBlock g_bob;

void Forget() {
    g_bob.side.used = 0;
    g_bob.height.used = 0;
}

} // namespace

void CalmHeadBob(HostMatrix& view, uint32_t character) {
    const float bob = IniSettings.headBob;
    if (bob >= 1.0f || HostField<uint8_t>(character, kCharacterInVehicle) != 0) {
        Forget();
        return;
    }
    if (ViewState.previousViewKind == None) Forget(); // the mode's first frame: no history of this spell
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
    // Time that went back counts nothing.
    const int32_t ms = ModeState.frameDeltaMs > 0 ? ModeState.frameDeltaMs : 0;
    const float calmSide = g_bob.side.Calm(side, ms);
    const float calmHeight = g_bob.height.Calm(height, ms);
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
