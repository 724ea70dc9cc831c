/*
 * Claims the call sites of a list one by one, records where each site's handler calls on to, and
 * hands all the new calls over for writing at the end.
 */
#include "kit/call_chain.h"

#include "kit/call_claim.h"
#include "kit/place.h"
#include "kit/place_registry.h"

namespace vt {

Status RedirectCalls(const SiteList& list, uint32_t named, EntryOfSite entry, uint32_t* next, CallOn on) {
    Place* places[kMaxChainedSites] = {};
    for (int i = 0; i < list.count; ++i) {
        next[i] = 0;
        Place* site = PlaceFor(CallSitePlace(list.sites[i]));
        if (site == nullptr) continue;
        const ClaimedCall call =
            ClaimCallSite(*site, named, "left alone, so Vantorel's handler is not called there");
        if (call.owner == CallOwner::None) continue; // not written
        // Under AnotherPluginsOnly a site that called into the game's module gets 0 here, yet is
        // still redirected to its entry.
        next[i] = on == CallOn::AnotherPluginsOnly && call.owner == CallOwner::Host ? 0 : call.target;
        SetAppliedCall(*site, entry(i));
        places[i] = site;
    }
    return ApplyPlaces(places, list.count);
}

} // namespace vt
