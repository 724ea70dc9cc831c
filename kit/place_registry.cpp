/*
 * Turns declarations into records and keeps them in one fixed table for the session. RegisterPlace
 * binds a declaration to an edition's addresses, looks for a record with the same extent, and only
 * for a new one reads the reference and stores it. ExpectedByteOfPlaceAt then answers from those
 * records without reading the game. ForgetPlaces must come before a new round of registering,
 * since records found in the table are reused as they are.
 */
#include "kit/place_registry.h"

#include <cstring>

#include "kit/log.h"
#include "kit/readable.h"

namespace vt {

Place BindPlace(const PlaceDeclaration& declaration, int edition) {
    Place p;
    const uint32_t site = TranslateNominal(SelectFor(declaration.site, edition));
    if (site == 0) return p;
    // The sign is widened first, so a `from` of -2 becomes 0xFFFFFFFE and the unsigned addition
    // wraps to two bytes before the site.
    p.at = site + static_cast<uint32_t>(static_cast<int32_t>(declaration.from));
    p.kind = declaration.kind;
    p.length = declaration.length;
    p.hostCount = declaration.hostCount;
    // Undoes `from`, which must be zero or negative: with -2, `at` is site - 2, `applyAt` is 2 and
    // Site() is the declared site again.
    p.applyAt = static_cast<uint8_t>(-declaration.from);
    p.appliedHolds = declaration.appliedHolds;
    p.valueInstruction = declaration.valueInstruction;
    std::memcpy(p.host, declaration.host, sizeof p.host);
    switch (declaration.apply) {
    case ApplyKind::Later:
        break;
    case ApplyKind::Bytes:
        SetApplied(p, declaration.bytes, declaration.applyCount);
        break;
    case ApplyKind::Jump:
        // SetAppliedJump reads Site(), so this has to follow the setting of `at` and `applyAt`.
        SetAppliedJump(p, TranslateNominal(SelectFor(declaration.target, edition)));
        break;
    case ApplyKind::F32:
        SetApplied(p, &declaration.value, sizeof declaration.value);
        break;
    case ApplyKind::Address: {
        const uint32_t value = TranslateNominal(SelectFor(declaration.target, edition));
        SetApplied(p, &value, sizeof value);
        break;
    }
    }
    return p;
}

bool ReadReference(Place& p) {
    if (p.at == 0) return true;
    std::memset(p.reference, 0, sizeof p.reference);
    const int end = p.ExtentEnd();
    // Code is read with the bytes around it where those can be read too; the rest is its extent.
    const int spans[4][2] = {{0, end + static_cast<int>(kLookAhead)},
                             {kWindowAt, end + static_cast<int>(kLookAhead)},
                             {0, end},
                             {kWindowAt, end}};
    bool read = false;
    for (const auto& span : spans) {
        // The spans run from widest to narrowest and the first readable one wins. Value and Data
        // places take only the last, their bare extent.
        if (p.kind != PlaceKind::Code && (span[0] != kWindowAt || span[1] != end)) continue;
        if (ReadIfReadable(p.WindowAddress() + static_cast<uint32_t>(span[0]), p.reference + span[0],
                           static_cast<size_t>(span[1] - span[0]))) {
            p.windowFrom = static_cast<uint8_t>(span[0]);
            p.windowTo = static_cast<uint8_t>(span[1]);
            read = true;
            break;
        }
    }
    if (!read) {
        p.windowFrom = p.windowTo = static_cast<uint8_t>(kWindowAt);
        return false;
    }
    // Until the first judgement, which tells another plug-in's hook that stood there, the bytes
    // before the place and those of a place of which no byte is known here are not taken for the
    // game's.
    p.notGame = 0;
    if (p.kind == PlaceKind::Code) {
        for (int i = p.windowFrom; i < kWindowAt; ++i)
            p.notGame |= WindowBit(i);
        // With the bytes before it readable, a 5-byte place with no known byte gets the mask 0x1FF
        // (bits 0 to 8); a call site, whose first byte is known, gets only 0x0F.
        if (p.hostCount == 0)
            for (int i = kWindowAt; i < end; ++i)
                p.notGame |= WindowBit(i);
    }
    p.referenceRead = true;
    // An earlier judgement was made against the old reference and must not be reused.
    p.judgedValid = false;
    return true;
}

namespace {

Place g_places[kMostRegisteredPlaces];
int g_count = 0;
uint32_t g_refusedWrite = 0;

// Start and length together identify a record, so two places with the same start but different
// lengths are kept apart.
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
    // Stays true when the edition lacks the place, so a caller can tell that null from the one for
    // an unreadable extent.
    if (readable != nullptr) *readable = true;
    Place bound = BindPlace(declaration, edition);
    if (bound.at == 0) return nullptr;
    // Looked up before any reading: the place may already have been written, and its first
    // reference must stand. The known record keeps its own kind and applied bytes, whatever this
    // declaration says.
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
    // The table never moves, so the pointer stays good as more places are registered; after
    // ForgetPlaces it points at a blank record.
    return &g_places[g_count++];
}

Place* PlaceFor(const PlaceDeclaration& declaration) {
    return RegisterPlace(declaration, HostVersion());
}

bool ExpectedByteOfPlaceAt(uint32_t address, uint8_t& byte) {
    for (int i = 0; i < g_count; ++i) {
        const Place& p = g_places[i];
        // Where extents overlap, the place registered first answers.
        if (address < p.at || address >= p.at + p.length) continue;
        const uint32_t k = address - p.at;
        if (p.state == PlaceState::Applied) {
            // For an applied 5-byte extent at 0x1000 with `applyAt` 1 and `applyCount` 4, 0x1000
            // gives found[0] and 0x1001 gives apply[0].
            const bool applied = k >= p.applyAt && k < uint32_t{p.applyAt} + p.applyCount;
            byte = applied ? p.apply[k - p.applyAt] : p.found[k];
        } else {
            // Left places come here too: the answer is the game's byte, not the one another
            // plug-in has there.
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
