#include "kit/edition.h"

#include <cstring>

#include "kit/call_sites.h"
#include "kit/host_address.h"
#include "kit/host_events.h"
#include "kit/patch_table.h"
#include "kit/readable.h"

namespace vt {

namespace {

// One thing recognition looks at: `count` bytes the host has at a nominal address of the edition.
struct Check {
    uint32_t nominal;
    const uint8_t* expected;
    size_t count;
};

// What recognition found for each known edition, kept for the log.
Mismatch g_firstMismatch[kKnownEditionCount];

const uint8_t kCall = 0xE8;

// Reads the bytes of `check` without changing any protection; a range the process does not have
// readable does not hold.
bool Holds(const Check& check, Mismatch& mismatch) {
    mismatch = Mismatch{check.nominal, check.expected, check.count, false, {}};
    if (check.nominal == 0 || check.count > kLongestCheck) return false;
    mismatch.readable = ReadIfReadable(TranslateNominal(check.nominal), mismatch.found, check.count);
    return mismatch.readable && std::memcmp(mismatch.found, check.expected, check.count) == 0;
}

// Runs every check of `edition` in a fixed order; stops at the first that does not hold, leaving it
// in `first`.
bool Matches(int edition, Mismatch& first) {
    for (const HostPatch& p : kHostPatchSet)
        if ((p.kind == PatchKind::Jump || p.kind == PatchKind::Bytes) &&
            !Holds({SelectFor(p.site, edition), p.revert, p.length}, first))
            return false;
    if (!Holds({SelectFor(kCameraSkipSite, edition), kCameraSkipHostBytes, sizeof kCameraSkipHostBytes},
               first))
        return false;
    for (int e = 0; e < kAllEventCount; ++e) {
        const Event& event = *kAllEvents[e];
        if (event.point != HookPoint::CallSites) continue;
        for (int i = 0; i < event.siteCount; ++i)
            if (!Holds({SelectFor(event.sites[i], edition), &kCall, 1}, first)) return false;
    }
    for (int l = 0; l < kRedirectedSiteListCount; ++l)
        for (int i = 0; i < kRedirectedSiteLists[l]->count; ++i)
            if (!Holds({SelectFor(kRedirectedSiteLists[l]->sites[i], edition), &kCall, 1}, first))
                return false;
    return true;
}

} // namespace

const int kKnownEditions[kKnownEditionCount] = {kEdition10, kEdition11};

int RecogniseEdition() {
    for (int i = 0; i < kKnownEditionCount; ++i) {
        Mismatch& first = g_firstMismatch[i];
        if (Matches(kKnownEditions[i], first)) {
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
