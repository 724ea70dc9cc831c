#include "kit/edition.h"

#include <cstring>

#include "kit/call_sites.h"
#include "kit/host_address.h"
#include "kit/host_animation.h"
#include "kit/host_events.h"
#include "kit/host_images.h"
#include "kit/other_plugins.h"
#include "kit/patch.h"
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

// Reads the bytes of `check` without changing any protection. They hold when they are the edition's;
// bytes that differ still hold when another plug-in's call or jump sits over them (the edition is
// the one expected, only that place was changed, and whoever writes there checks it again first). A
// range the process does not have readable does not hold.
bool CheckHolds(const Check& check, Mismatch& mismatch) {
    mismatch = Mismatch{check.nominal, check.expected, check.count, false, {}};
    if (check.nominal == 0 || check.count > kLongestCheck) return false;
    const uint32_t address = TranslateNominal(check.nominal);
    mismatch.readable = ReadIfReadable(address, mismatch.found, check.count);
    if (!mismatch.readable) return false;
    if (std::memcmp(mismatch.found, check.expected, check.count) == 0) return true;
    ForeignCode foreign{};
    return FindForeignCode(address, check.count, foreign);
}

// A place start-up writes whose host bytes are not known here, or whose value another plug-in may
// have changed (start-up checks those values before it writes): it must at least be there to read.
bool Present(uint32_t nominal, size_t count, Mismatch& mismatch) {
    mismatch = Mismatch{nominal, nullptr, count, false, {}};
    mismatch.readable = nominal != 0 && Readable(TranslateNominal(nominal), count);
    return mismatch.readable;
}

bool SitesHoldCalls(const SiteList& list, int edition, Mismatch& first) {
    for (int i = 0; i < list.count; ++i)
        if (!CheckHolds({SelectFor(list.sites[i], edition), &kCallOpcode, 1}, first)) return false;
    return true;
}

// Runs every check of `edition` in a fixed order; stops at the first that does not hold, leaving it
// in `first`. The code bytes come first: they tell the edition; then every other place start-up and
// the settings window's pictures write.
bool Matches(int edition, Mismatch& first) {
    for (const HostPatch& p : kHostPatchSet)
        if ((p.kind == PatchKind::Jump || p.kind == PatchKind::Bytes) &&
            !CheckHolds({SelectFor(p.site, edition), p.revert, p.length}, first))
            return false;
    if (!CheckHolds({SelectFor(kCameraSkipSite, edition), kCameraSkipHostBytes, sizeof kCameraSkipHostBytes},
                    first))
        return false;
    for (int e = 0; e < kAllEventCount; ++e) {
        const Event& event = *kAllEvents[e];
        if (event.point != HookPoint::CallSites) continue;
        for (int i = 0; i < event.siteCount; ++i)
            if (!CheckHolds({SelectFor(event.sites[i], edition), &kCallOpcode, 1}, first)) return false;
    }
    for (int l = 0; l < kRedirectedSiteListCount; ++l)
        if (!SitesHoldCalls(*kRedirectedSiteLists[l], edition, first)) return false;

    const struct {
        const HostAddress& at;
        size_t count;
    } kWritten[] = {{kProjectPointEntry, 5},
                    {kGroupCountSite, 1},
                    {kGroupTableSizeSite, 4},
                    {kGroupDestructorSite, 4},
                    {kReaderStreamKind, 1}};
    for (const auto& w : kWritten)
        if (!Present(SelectFor(w.at, edition), w.count, first)) return false;
    for (const HostAddress& site : kStoreReferenceSites)
        if (!Present(SelectFor(site, edition), 4, first)) return false;
    for (int i = 0; i < kJumpHandlerSites.count; ++i)
        if (!Present(SelectFor(kJumpHandlerSites.sites[i], edition), 5, first)) return false;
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
