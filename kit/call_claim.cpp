/*
 * Judges a call site before its call is read, then sorts the call by whether its target lies in
 * the game's module, logging what is unusual.
 */
#include "kit/call_claim.h"

#include "kit/log.h"
#include "kit/other_plugins.h"
#include "kit/patch.h"
#include "kit/place_log.h"

namespace vt {

ClaimedCall ClaimCallSite(Place& site, uint32_t named, const char* leftAlone) {
    if (const PlaceJudgement& judgement = Judge(site); judgement.verdict != PlaceVerdict::Holds) {
        LogRefusedPlace(site, judgement, leftAlone);
        return {CallOwner::None, 0};
    }
    const uint32_t target = RelativeTarget(site.at);
    if (!InHostModule(target)) {
        LogKeptInChain(site.at, "call", target);
        return {CallOwner::Another, target};
    }
    // With named 0 there is nothing to compare, so the call passes unlogged; a differing target
    // changes only the log, not the result.
    if (named != 0 && target != named)
        LogLine(
            "at 0x%08X the game's call leads to 0x%08X, where the game's own leads to 0x%08X (changed in the "
            "game's executable or by another plug-in): kept, Vantorel calls on to it",
            static_cast<unsigned>(site.at), static_cast<unsigned>(target), static_cast<unsigned>(named));
    return {CallOwner::Host, target};
}

} // namespace vt
