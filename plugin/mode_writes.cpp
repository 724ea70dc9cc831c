#include "plugin/mode_writes.h"

#include "kit/mode_places.h"
#include "kit/place_log.h"
#include "kit/place_registry.h"

namespace vt {

namespace {

// The mode's records in the session's registry (null where the edition has no such place).
Place* g_places[kModePlaceCount];
// A place leaving left to another plug-in: GiveBackModePlaces has something to look at.
bool g_someLeft = false;

constexpr const char* kRefused = "first-person mode stays off while it is there (the game's camera stays)";
constexpr const char* kLeft = "left as it is on leaving first-person mode";

// The places that stand in `from`: a place whose giving back was refused (its page could not be made
// writable) is still applied, and stays so; one left to another plug-in is neither.
void PlacesIn(PlaceState from, Place* (&moving)[kModePlaceCount]) {
    for (int i = 0; i < kModePlaceCount; ++i)
        moving[i] = g_places[i] != nullptr && g_places[i]->state == from ? g_places[i] : nullptr;
}

} // namespace

void BindModePlaces() {
    int n = 0;
    for (const PlaceList& list : kModePlaceLists)
        for (int i = 0; i < PlaceCount(list); ++i)
            g_places[n++] = PlaceFor(PlaceAt(list, i));
    g_someLeft = false;
}

HeldPlace ModePlacesHeld() {
    for (Place* p : g_places) {
        if (p == nullptr) continue;
        const PlaceJudgement& judgement = Judge(*p);
        if (judgement.verdict == PlaceVerdict::Holds) continue;
        // The evidence is the judgement's: where the other plug-in's hook leads was asked of the system
        // once, when the bytes there were first judged so.
        LogRefusedPlace(*p, judgement, kRefused);
        return HolderOf(*p, judgement);
    }
    return {};
}

Status ApplyModePlaces() {
    Place* moving[kModePlaceCount];
    PlacesIn(PlaceState::Reverted, moving);
    return ApplyPlaces(moving, kModePlaceCount);
}

Status RevertModePlaces() {
    Place* moving[kModePlaceCount];
    PlacesIn(PlaceState::Applied, moving);
    const Status result = RevertPlaces(moving, kModePlaceCount, kLeft);
    g_someLeft = false;
    for (const Place* p : g_places)
        g_someLeft = g_someLeft || (p != nullptr && p->state == PlaceState::Left);
    return result;
}

void GiveBackModePlaces() {
    if (!g_someLeft) return;
    g_someLeft = false;
    for (Place* p : g_places)
        if (p != nullptr && p->state == PlaceState::Left && !GiveBack(*p)) g_someLeft = true;
}

} // namespace vt
