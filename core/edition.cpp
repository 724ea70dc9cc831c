/*
 * Finds out which known edition of the host is running by comparing bytes in its memory with those
 * expected at each edition's addresses. RecogniseEdition tries the editions in turn, and Matches
 * gives one up at the first difference. The comparison is with the host's own bytes, so it has to
 * come before the patches are written.
 */
#include "core/edition.h"

#include <cstring>

#include "core/host_events.h"
#include "core/host_patches.h"
#include "core/patch.h"
#include "core/startup_sites.h"

namespace vt {

namespace {

// `count` must be at most 8, the size of `actual`. An address of 0 counts as no match and is never
// read.
bool BytesAt(uint32_t nominal, const uint8_t* expected, size_t count) {
    if (nominal == 0) return false;
    uint8_t actual[8];
    ReadBytes(TranslateNominal(nominal), actual, count);
    return std::memcmp(actual, expected, count) == 0;
}

// Compares the opcode alone, so the call's target is not checked.
bool CallAt(uint32_t nominal) {
    static const uint8_t kCall = 0xE8;
    return BytesAt(nominal, &kCall, 1);
}

bool Matches(int edition) {
    for (const HostPatch& p : kHostPatchSet)
        if ((p.kind == PatchKind::Jump || p.kind == PatchKind::Bytes) &&
            !BytesAt(SelectFor(p.site, edition), p.revert, p.length))
            return false;
    if (!BytesAt(SelectFor(kCameraSkipSite, edition), kCameraSkipHostBytes, sizeof kCameraSkipHostBytes))
        return false;
    for (int e = 0; e < kAllEventCount; ++e) {
        const Event& event = *kAllEvents[e];
        if (event.point != HookPoint::CallSites) continue;
        for (int i = 0; i < event.siteCount; ++i)
            if (!CallAt(SelectFor(event.sites[i], edition))) return false;
    }
    for (int l = 0; l < kRedirectedSiteListCount; ++l)
        for (int i = 0; i < kRedirectedSiteLists[l]->count; ++i)
            if (!CallAt(SelectFor(kRedirectedSiteLists[l]->sites[i], edition))) return false;
    return true;
}

} // namespace

int RecogniseEdition() {
    static const int kKnown[] = {kEdition10, kEdition11};
    for (int edition : kKnown)
        if (Matches(edition)) return edition;
    return kEditionUnknown;
}

} // namespace vt
