#include "kit/edition.h"

#include <cstring>

#include "kit/host_address.h"
#include "kit/host_events.h"
#include "kit/patch_table.h"
#include "kit/readable.h"
#include "kit/call_sites.h"

namespace vt {

namespace {

constexpr size_t kLongestCheck = 8;

// One thing recognition looks at: `count` bytes the host has at a nominal address of the edition.
struct Check {
    uint32_t nominal;
    const uint8_t* expected;
    size_t count;
};

// The outcome of the first check that did not hold: where, and what was found there (nothing when
// the bytes could not be read).
struct Mismatch {
    Check check;
    bool readable;
    uint8_t found[kLongestCheck];
};

const uint8_t kCall = 0xE8;

// Reads the bytes of `check` without changing any protection; a range the process does not have
// readable does not hold.
bool Holds(const Check& check, Mismatch& mismatch) {
    mismatch = Mismatch{check, false, {}};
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

int RecogniseEdition() {
    static const int kKnown[] = {kEdition10, kEdition11};
    for (int edition : kKnown) {
        Mismatch first{};
        if (Matches(edition, first)) return edition;
    }
    return kEditionUnknown;
}

} // namespace vt
