#include "kit/place_registry.h"

#include <cstring>

#include "kit/log.h"

namespace vt {

namespace {

Place g_places[kMostRegisteredPlaces];
int g_count = 0;
uint32_t g_refusedWrite = 0;

Place* Find(uint32_t at, uint8_t length) {
    for (int i = 0; i < g_count; ++i)
        if (g_places[i].at == at && g_places[i].length == length) return &g_places[i];
    return nullptr;
}

} // namespace

void ForgetPlaces() {
    for (int i = 0; i < g_count; ++i)
        g_places[i] = Place{};
    g_count = 0;
    g_refusedWrite = 0;
}

Place* RegisterPlace(const PlaceDeclaration& declaration, int edition, bool* readable) {
    if (readable != nullptr) *readable = true;
    Place bound = BindPlace(declaration, edition);
    if (bound.at == 0) return nullptr;
    if (Place* known = Find(bound.at, bound.length); known != nullptr) return known;
    if (!ReadReference(bound)) {
        if (readable != nullptr) *readable = false;
        return nullptr;
    }
    if (g_count == kMostRegisteredPlaces) {
        // A table of the plug-in's own grew past the room kept for it.
        LogLine(
            "Vantorel stopped the game: more places than it keeps room for (a fault of Vantorel's, please "
            "report it)");
        __builtin_trap();
    }
    g_places[g_count] = bound;
    return &g_places[g_count++];
}

Place* PlaceFor(const PlaceDeclaration& declaration) {
    return RegisterPlace(declaration, HostVersion());
}

bool ExpectedByteOfPlaceAt(uint32_t address, uint8_t& byte) {
    for (int i = 0; i < g_count; ++i) {
        const Place& p = g_places[i];
        if (address < p.at || address >= p.at + p.length) continue;
        const uint32_t k = address - p.at;
        if (p.state == PlaceState::Applied) {
            const bool applied = k >= p.applyAt && k < uint32_t{p.applyAt} + p.applyCount;
            byte = applied ? p.apply[k - p.applyAt] : p.found[k];
        } else {
            byte = k < p.hostCount ? p.host[k] : p.reference[kLookBehind + k];
        }
        return true;
    }
    return false;
}

void NoteRefusedWrite(uint32_t at) {
    g_refusedWrite = at;
}

uint32_t LastRefusedWrite() {
    return g_refusedWrite;
}

} // namespace vt
