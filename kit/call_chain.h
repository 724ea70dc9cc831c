// Redirecting host call sites to handlers, each site calling on to what it called before. What a
// site's call leads to (kit/call_claim.h) is the routine its handler calls on to: the game's routine,
// code a patch of the game's executable put in the game's module, another plug-in's code in another
// module or in memory of no module. Each site of a list has an entry of its own, which runs the
// handler with that site's routine, so a handler that several sites share never calls on to another
// site's routine, whichever plug-in loaded first and whichever redirects the site after this one.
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

// Which routine a site's handler calls on to: whatever the site called, or, for a handler that takes
// the place of the game's routine, only another plug-in's (0 where the site called into the game's
// module).
enum class CallOn : uint8_t { WhatItCalled, AnotherPluginsOnly };

// Claims each site of `list` in list order (kit/call_claim.h; `named` is the routine the edition
// names for the list, 0 for none) and writes over its 5-byte call a call to entry(i), with next[i] :=
// what the call led to, as `on` keeps it. A site that holds no call is left alone (next[i] 0), and the
// log says so. The first failure, or Ok.
Status RedirectCalls(const SiteList& list, uint32_t named, EntryOfSite entry, uint32_t* next,
                     CallOn on = CallOn::WhatItCalled);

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

// The per-site entries of a cdecl handler Handler(next, arguments...), next being what the site
// called.
template <auto Handler> struct CallChain;
template <typename R, typename... A, R (*Handler)(uint32_t, A...)> struct CallChain<Handler> {
    static inline uint32_t next[kMaxChainedSites];
    template <size_t I> static VT_CDECL R Entry(A... a) { return Handler(next[I], a...); }
    static uint32_t EntryAt(int site) { return EntryOf<CallChain>(site); }
};

// The same for a thiscall handler, Handler(next, object, arguments...).
template <auto Handler> struct ThisCallChain;
template <typename R, typename... A, R (*Handler)(uint32_t, void*, A...)> struct ThisCallChain<Handler> {
    static inline uint32_t next[kMaxChainedSites];
    template <size_t I> static VT_THISCALL R Entry(void* self, A... a) {
        return Handler(next[I], self, a...);
    }
    static uint32_t EntryAt(int site) { return EntryOf<ThisCallChain>(site); }
};

// Redirects the sites of `list` to the entries of Handler.
template <auto Handler> Status RedirectTo(const SiteList& list, uint32_t named) {
    return RedirectCalls(list, named, &CallChain<Handler>::EntryAt, CallChain<Handler>::next);
}
// The same for a handler that answers in place of the game's routine, which the edition does not
// name: its next is 0 at a site that called into the game's module.
template <auto Handler> Status RedirectInPlaceOf(const SiteList& list) {
    return RedirectCalls(list, 0, &CallChain<Handler>::EntryAt, CallChain<Handler>::next,
                         CallOn::AnotherPluginsOnly);
}
template <auto Handler> Status RedirectThisTo(const SiteList& list, uint32_t named) {
    return RedirectCalls(list, named, &ThisCallChain<Handler>::EntryAt, ThisCallChain<Handler>::next);
}

} // namespace vt
