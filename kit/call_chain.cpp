#include "kit/call_chain.h"

#include "kit/other_plugins.h"
#include "kit/patch.h"

namespace vt {

Status RedirectCalls(const SiteList& list, uint32_t handler, EntryOfSite entry, uint32_t* next) {
    for (int i = 0; i < list.count; ++i) {
        next[i] = 0;
        const uint32_t site = list.sites[i].Translate();
        if (site == 0) continue;
        if (!HoldsCall(site)) {
            LogChangedPlace(site, 1, &kCallOpcode, "left alone, so Vantorel's handler is not called there");
            continue;
        }
        const uint32_t target = RelativeTarget(site);
        uint32_t written = handler;
        if (!InHostModule(target)) {
            next[i] = target;
            written = entry(i);
            LogKeptInChain(site, "call", target);
        }
        if (const Status s = WriteCall(site, written); s != Status::Ok) return s;
    }
    return Status::Ok;
}

} // namespace vt
