// The host call sites start-up redirects to plug-in handlers and the sites it jumps from, per
// edition, in the order start-up installs them.
#pragma once

#include "kit/host_address.h"

namespace vt {

struct SiteList {
    const HostAddress* sites;
    int count;
};

extern const SiteList kEntityTestSites;        // -> PlayerEntityTestHandler
extern const SiteList kFovSites;               // -> FovArgumentHandler; the first names fovRoutine
extern const SiteList kSkipPlayerBlendSites;   // -> SkipPlayerBlend
extern const SiteList kAddThrowAnimationSites; // -> AddThrowAnimation
extern const SiteList kStrongestStandardSites; // -> StrongestStandardPartial
extern const SiteList kStandardPartialAtSites; // -> StandardPartialAt
extern const SiteList kFindThrowSites;         // -> FindThrowAssociation
extern const SiteList kBlendCustomSites;       // -> BlendCustomAnimation
extern const SiteList kAddCustomSites;         // -> AddCustomAnimation

// HostProjectPoint: jumped to the plug-in's projection.
constexpr HostAddress kProjectPointEntry{0x51C3A0, 0x51C5D0, 0};

// The places inside the host's weapon code that jump to the four jump handlers, in the order they are
// installed: the reload choice, the grenade start test, the grenade throw test, the bat hit test.
extern const SiteList kJumpHandlerSites;

} // namespace vt
