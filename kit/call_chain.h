// Redirecting host call sites beside other plug-ins. A site start-up redirects to a handler may hold
// a call that another plug-in placed there first: it leads outside the host's module
// (kit/other_plugins.h). That plug-in stays in the chain: the site gets an entry of its own, which
// runs the handler's body with that call's target as the routine to call on to, where at a site that
// calls the host's routine the handler calls the host's routine by its address. There is one entry
// for each site of a list, so a handler that several sites share never calls on to another site's
// routine, whichever plug-in loaded first and whichever redirects the site after this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "kit/call_sites.h"
#include "kit/host_call.h"
#include "kit/status.h"

namespace vt {

// The longest list of sites one handler stands at (the eight weapon animation blends).
constexpr int kMaxChainedSites = 8;

// The entry of a list's site `site`, which calls on to next[site].
using EntryOfSite = uint32_t (*)(int site);

// Writes, over each site's 5-byte call in list order, a call to `handler` when the call leads into
// the host's module, or, when it leads outside it, a call to entry(i) with next[i] := its target (and
// the log says so); next[i] is 0 at every other site. A site that holds no call (another plug-in's
// jump over it) is left alone, and the log says that too. The first write that fails ends it.
Status RedirectCalls(const SiteList& list, uint32_t handler, EntryOfSite entry, uint32_t* next);

template <typename F> uint32_t CodeAddress(F* routine) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(routine));
}

// The address of Chain::Entry<site>, for a site from 0 to kMaxChainedSites - 1 (0 for any other).
template <typename Chain, size_t... I> uint32_t EntryOf(int site, std::index_sequence<I...>) {
    uint32_t entry = 0;
    ((entry = static_cast<int>(I) == site ? CodeAddress(&Chain::template Entry<I>) : entry), ...);
    return entry;
}
template <typename Chain> uint32_t EntryOf(int site) {
    return EntryOf<Chain>(site, std::make_index_sequence<kMaxChainedSites>{});
}

// The per-site entries of a cdecl handler whose body is Body(next, arguments...): next is what the
// site called before another plug-in's call was kept in the chain, 0 at a site that called the host's
// own routine (the handler itself runs Body(0, ...)).
template <auto Body> struct CallChain;
template <typename R, typename... A, R (*Body)(uint32_t, A...)> struct CallChain<Body> {
    static inline uint32_t next[kMaxChainedSites];
    template <size_t I> static VT_CDECL R Entry(A... a) { return Body(next[I], a...); }
    static uint32_t EntryAt(int site) { return EntryOf<CallChain>(site); }
};

// The same for a thiscall handler, Body(next, object, arguments...).
template <auto Body> struct ThisCallChain;
template <typename R, typename... A, R (*Body)(uint32_t, void*, A...)> struct ThisCallChain<Body> {
    static inline uint32_t next[kMaxChainedSites];
    template <size_t I> static VT_THISCALL R Entry(void* self, A... a) { return Body(next[I], self, a...); }
    static uint32_t EntryAt(int site) { return EntryOf<ThisCallChain>(site); }
};

// Redirects the sites of `list` to `handler`, with the entries of Body for the sites another plug-in
// redirected first.
template <auto Body, typename H> Status RedirectThrough(const SiteList& list, H* handler) {
    return RedirectCalls(list, CodeAddress(handler), &CallChain<Body>::EntryAt, CallChain<Body>::next);
}
template <auto Body, typename H> Status RedirectThisThrough(const SiteList& list, H* handler) {
    return RedirectCalls(list, CodeAddress(handler), &ThisCallChain<Body>::EntryAt,
                         ThisCallChain<Body>::next);
}

} // namespace vt
