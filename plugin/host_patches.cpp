#include "plugin/host_patches.h"

#include "kit/patch_table.h"

namespace vt {

constinit const PlaceList kModePlaceLists[kModePlaceListCount] = {
    DeclaredPlaces(kHostPatchSet), DeclaredPlace(kCameraSkipJump), DeclaredPlaces(kCameraValues)};

namespace {

constexpr int kModePlaceCount = kHostPatchCount + 1 + kCameraValueCount;
Place g_places[kModePlaceCount];
// A place leaving left to another plug-in: GiveBackModeBytes has something to look at.
bool g_someLeft = false;

constexpr const char* kRefused = "first-person mode stays off while it is there (the game's camera stays)";
constexpr const char* kLeft = "left as it is on leaving first-person mode";

} // namespace

void BindHostPatches() {
    int n = 0;
    for (const PlaceList& list : kModePlaceLists)
        for (int i = 0; i < PlaceCount(list); ++i)
            g_places[n++] = BindPlace(PlaceAt(list, i));
    g_someLeft = false;
}

HeldPlace HostPatchesHeld() {
    for (Place& p : g_places) {
        if (CheckPlace(p) == PlaceVerdict::Holds) continue;
        // Who holds it is looked up once, when it is first refused and logged: a player who stays
        // zoomed in meets the refusal every frame, and the lookup asks the system about memory and
        // modules.
        const bool first = !p.refusalLogged;
        LogRefusedPlace(p, kRefused);
        if (!first) return HeldPlace{p.at};
        return WhoHolds(p);
    }
    return {};
}

Status ApplyHostPatches(bool apply) {
    if (apply) return ApplyPlaces(g_places, kModePlaceCount);
    const Status result = RevertPlaces(g_places, kModePlaceCount, kLeft);
    g_someLeft = false;
    for (const Place& p : g_places)
        g_someLeft = g_someLeft || p.state == PlaceState::Left;
    return result;
}

void GiveBackModeBytes() {
    if (g_someLeft) g_someLeft = GiveBackOwnBytes(g_places, kModePlaceCount);
}

} // namespace vt
