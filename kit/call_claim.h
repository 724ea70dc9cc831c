// Claiming a host call site before a handler or a hook is put there: what the site's call leads to
// is what the plug-in calls on to from there, wherever it leads, and the log says whose it is when it
// is not the game's own. The redirected sites, the events' call sites and the field-of-view sites all
// claim their sites here.
#pragma once

#include <cstdint>

#include "kit/place.h"

namespace vt {

enum class CallOwner : uint8_t {
    Host,    // a call into the game's module
    Another, // another plug-in's call: into another module or memory of no module
    None,    // no call there (another plug-in's jump or other bytes): the site is left alone
};

struct ClaimedCall {
    CallOwner owner;
    uint32_t target; // where the call leads (0 for None)
};

// Claims `site`, a place of CallSitePlace. `named` is the routine the edition names for the site, 0
// where it names none: a call into the game's module that leads elsewhere (code a patch of the
// executable put there) is logged as changed, and kept all the same. A site with no call is logged
// with `leftAlone`, what that means for the plug-in; another plug-in's call as kept in the chain.
[[nodiscard]] ClaimedCall ClaimCallSite(Place& site, uint32_t named, const char* leftAlone);

} // namespace vt
