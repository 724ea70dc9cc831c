/*
 * Keeps a small table of clump and animation id pairs set by scenarios, and lays a routine in the
 * host that answers from it. A hit returns the host block allocated for the pair, a miss returns
 * 0. Each call is logged before the lookup, so misses are recorded too.
 */
#include "sim/playing_animations.h"

#include "sim/host.h"
#include "sim/host_map.h"
#include "sim/routines.h"

namespace sim {

namespace {

constexpr int kMaxPlaying = 16;
constexpr uint32_t kAssociationSize = 0x40;

struct Playing {
    uint32_t clump;
    int32_t id;
    uint32_t association; // a host object standing for the association, so the answer is a pointer
};
Playing g_playing[kMaxPlaying];
int g_count;

__attribute__((cdecl)) uint32_t GetAssociation(uint32_t clump, int32_t id) {
    RoutineCall& c = Routines.getAssociation;
    ++c.count;
    c.self = 0;
    c.args[0] = clump, c.args[1] = static_cast<uint32_t>(id), c.args[2] = 0, c.args[3] = 0;
    for (int i = 0; i < g_count; ++i)
        if (g_playing[i].clump == clump && g_playing[i].id == id) return g_playing[i].association;
    return 0;
}

void LayGetAssociation() {
    StopAllAnimations();
    PlaceRoutine(map::kGetAssociation(), reinterpret_cast<const void*>(&GetAssociation), "get association");
}

SIM_LAYER(5, LayGetAssociation);

} // namespace

void SetAnimationPlaying(uint32_t clump, int32_t id, bool playing) {
    for (int i = 0; i < g_count; ++i) {
        if (g_playing[i].clump == clump && g_playing[i].id == id) {
            // The last entry fills the gap, so order is not kept; with 3 entries, removing entry 0
            // moves entry 2 there.
            if (!playing) g_playing[i] = g_playing[--g_count];
            return;
        }
    }
    if (!playing || g_count == kMaxPlaying) return;
    g_playing[g_count++] = {clump, id, AllocData(kAssociationSize, 16)};
}

void StopAllAnimations() {
    g_count = 0;
}

} // namespace sim
