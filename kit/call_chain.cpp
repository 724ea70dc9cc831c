#include "kit/call_chain.h"

#include "kit/call_claim.h"
#include "kit/place_list.h"

namespace vt {

Status RedirectCalls(const SiteList& list, uint32_t named, EntryOfSite entry, uint32_t* next, CallOn on) {
    Place places[kMaxChainedSites];
    for (int i = 0; i < list.count; ++i) {
        next[i] = 0;
        places[i] = BindPlace(CallSitePlace(list.sites[i]));
        if (places[i].at == 0) continue;
        const ClaimedCall call =
            ClaimCallSite(places[i], named, "left alone, so Vantorel's handler is not called there");
        if (call.owner == CallOwner::None) {
            places[i].at = 0; // not written
            continue;
        }
        next[i] = on == CallOn::AnotherPluginsOnly && call.owner == CallOwner::Host ? 0 : call.target;
        SetAppliedCall(places[i], entry(i));
    }
    return ApplyPlaces(places, list.count);
}

} // namespace vt
