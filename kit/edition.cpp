#include "kit/edition.h"

#include <cstring>

#include "kit/host_address.h"
#include "kit/other_plugins.h"
#include "kit/readable.h"

namespace vt {

namespace {

// What recognition found for each known edition, kept for the log.
Mismatch g_firstMismatch[kKnownEditionCount];

// Reads the place of `declaration` at `edition`'s address without changing any protection. It holds when
// it can be read and, for host code whose bytes are known here, they are there, or what the plug-in
// applies where the place allows it, or another plug-in's call or jump over it explains them (the
// edition is the one expected, only that place was changed, and whoever writes there checks it
// again first).
bool PlaceHolds(const PlaceDeclaration& declaration, int edition, Mismatch& mismatch) {
    const Place place = BindPlace(declaration, edition);
    if (place.at == 0) return true; // nothing of the edition there, so nothing is written there
    const bool compared = place.kind == PlaceKind::Code && place.hostCount > 0;
    mismatch = Mismatch{SelectFor(declaration.site, edition) +
                            static_cast<uint32_t>(static_cast<int32_t>(declaration.from)),
                        compared ? place.hostCount : place.length,
                        compared,
                        false,
                        {},
                        {}};
    std::memcpy(mismatch.expected, place.host, place.hostCount);
    mismatch.readable = ReadIfReadable(place.at, mismatch.found, place.length);
    if (!mismatch.readable) return false;
    if (!compared || HoldsHostBytes(place) || (place.appliedHolds && HoldsAppliedBytes(place))) return true;
    ForeignCode foreign{};
    return FindForeignCode(place.at, place.length, foreign);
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
        if (Matches(kKnownEditions[i], list, listCount, first)) {
            first = Mismatch{};
            return kKnownEditions[i];
        }
    }
    return kEditionUnknown;
}

const Mismatch& FirstMismatch(int index) {
    return g_firstMismatch[index];
}

} // namespace vt
