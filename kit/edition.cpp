#include "kit/edition.h"

#include <cstring>

#include "kit/host_address.h"
#include "kit/place.h"
#include "kit/place_registry.h"

namespace vt {

namespace {

// What recognition found for each known edition, kept for the log.
Mismatch g_firstMismatch[kKnownEditionCount];

// Reads the place of `declaration` at `edition`'s address without changing any protection, and keeps
// its record (kit/place_registry.h). It holds when it can be read and, for game code whose bytes are
// known here, its judgement holds (the game's bytes, or what the plug-in applies where the place
// allows it), or another plug-in's hook over it explains every byte that is not the game's (the
// edition is the one expected, only that place was changed, and whoever writes there judges it again
// first).
bool PlaceHolds(const PlaceDeclaration& declaration, int edition, Mismatch& mismatch) {
    bool readable = true;
    Place* place = RegisterPlace(declaration, edition, &readable);
    if (place == nullptr && readable)
        return true; // nothing of the edition there, so nothing is written there
    const Place bound = BindPlace(declaration, edition);
    const bool compared = bound.kind == PlaceKind::Code && bound.hostCount > 0;
    mismatch = Mismatch{SelectFor(declaration.site, edition) +
                            static_cast<uint32_t>(static_cast<int32_t>(declaration.from)),
                        compared ? bound.hostCount : bound.length,
                        compared,
                        readable,
                        {},
                        {}};
    std::memcpy(mismatch.expected, bound.host, bound.hostCount);
    if (!readable) return false;
    std::memcpy(mismatch.found, place->reference + kLookBehind, place->length);
    if (place->kind != PlaceKind::Code) return true;
    const PlaceJudgement& judgement = Judge(*place);
    if (!compared) return true;
    return judgement.verdict == PlaceVerdict::Holds ||
           (judgement.verdict == PlaceVerdict::Hooked && judgement.explainsAll);
}

// Runs every check of `edition` in list order; stops at the first that does not hold, leaving it in
// `first`.
bool Matches(int edition, PlaceListAt list, int listCount, Mismatch& first) {
    for (int l = 0; l < listCount; ++l) {
        const PlaceList& places = list(l);
        for (int i = 0; i < PlaceCount(places); ++i)
            if (!PlaceHolds(PlaceAt(places, i), edition, first)) return false;
    }
    return true;
}

} // namespace

const int kKnownEditions[kKnownEditionCount] = {kEdition10, kEdition11};

int RecogniseEdition(PlaceListAt list, int listCount) {
    for (int i = 0; i < kKnownEditionCount; ++i) {
        Mismatch& first = g_firstMismatch[i];
        ForgetPlaces();
        if (Matches(kKnownEditions[i], list, listCount, first)) {
            first = Mismatch{};
            return kKnownEditions[i];
        }
    }
    ForgetPlaces();
    return kEditionUnknown;
}

const Mismatch& FirstMismatch(int index) {
    return g_firstMismatch[index];
}

} // namespace vt
