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
constexpr HostAddress kProjectPointEntry = At(0x51C3A0, 0x51C5D0);

// The places inside the host's weapon code that jump to the four jump handlers, in the order they are
// installed: the reload choice, the grenade start test, the grenade throw test, the bat hit test.
extern const SiteList kJumpHandlerSites;

// Where the host's weapon code continues after each of them: after the reload choice, and after each
// test where it matched and where it did not.
constexpr HostAddress kReloadResume = At(0x4E6C3D, 0x4E6CED);
constexpr HostAddress kGrenadeStartMatched = At(0x4E68B4, 0x4E6964);
constexpr HostAddress kGrenadeStartOther = At(0x4E6910, 0x4E69C0);
constexpr HostAddress kGrenadeThrowMatched = At(0x4E6941, 0x4E69F1);
constexpr HostAddress kGrenadeThrowOther = At(0x4E6976, 0x4E6A26);
constexpr HostAddress kBatHitMatched = At(0x4E6F70, 0x4E7020);
constexpr HostAddress kBatHitOther = At(0x4E6F5B, 0x4E700B);

// The stack there: where the reload choice's id goes, relative to ESP at its site, and where the
// grenade start test's id is, relative to the host routine's frame pointer.
constexpr uint32_t kReloadSlot = 0x14;
constexpr uint32_t kGrenadeStartIdSlot = 0x2C;

} // namespace vt
