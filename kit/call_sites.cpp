/*
 * Tables of host code addresses, one pair per site for the two known editions, each wrapped as
 * pointer and count so that lists of different lengths share one type. The arrays are static, so
 * the pointers stay valid for the whole run.
 */
#include <cstddef>

#include "kit/call_sites.h"

namespace vt {

namespace {

constexpr HostAddress kEntityTest[] = {At(0x55FE66, 0x55FF96), At(0x55FDB4, 0x55FEE4), At(0x5611DB, 0x56130B),
                                       At(0x563D23, 0x563E53)};
// The shift between the editions varies by site, here -0x20, -0x20, +0xF0 and +0x100, so one
// address cannot be worked out from the other.
constexpr HostAddress kFov[] = {At(0x46E92E, 0x46E90E), At(0x46EACE, 0x46EAAE), At(0x48C0DA, 0x48C1CA),
                                At(0x48C50B, 0x48C60B)};
constexpr HostAddress kSkipPlayerBlend[] = {At(0x4D08F1, 0x4D0991), At(0x4C6874, 0x4C6914)};
constexpr HostAddress kAddThrowAnimation[] = {At(0x4E68EF, 0x4E699F)};
constexpr HostAddress kStrongestStandard[] = {At(0x5939CE, 0x593C7E)};
constexpr HostAddress kStandardPartialAt[] = {At(0x593E05, 0x5940B5)};
constexpr HostAddress kFindThrow[] = {At(0x4E6CF3, 0x4E6DA3)};
// Eight sites, exactly kMaxChainedSites: RedirectCalls indexes a fixed array of that size, so a
// ninth needs the constant raised first.
constexpr HostAddress kBlendCustom[] = {
    At(0x4E6746, 0x4E67F6), At(0x4E7465, 0x4E7515), At(0x4E6FDC, 0x4E708C), At(0x4E72D4, 0x4E7384),
    At(0x4E72A1, 0x4E7351), At(0x4E6405, 0x4E64B5), At(0x4E772F, 0x4E77DF), At(0x4E8A4D, 0x4E8AFD)};
constexpr HostAddress kAddCustom[] = {At(0x4E607A, 0x4E612A)};

// N is deduced from the array, so List(kFov) has count 4 and follows any site added.
template <size_t N> constexpr SiteList List(const HostAddress (&a)[N]) {
    return SiteList{a, static_cast<int>(N)};
}
} // namespace

const SiteList kEntityTestSites = List(kEntityTest);
const SiteList kFovSites = List(kFov);
const SiteList kSkipPlayerBlendSites = List(kSkipPlayerBlend);
const SiteList kAddThrowAnimationSites = List(kAddThrowAnimation);
const SiteList kStrongestStandardSites = List(kStrongestStandard);
const SiteList kStandardPartialAtSites = List(kStandardPartialAt);
const SiteList kFindThrowSites = List(kFindThrow);
const SiteList kBlendCustomSites = List(kBlendCustom);
const SiteList kAddCustomSites = List(kAddCustom);

namespace {
// A site's position selects its handler, so reordering these alone would send a jump to the wrong
// one.
constexpr HostAddress kJumpHandler[] = {At(0x4E6C20, 0x4E6CD0), At(0x4E68AE, 0x4E695E),
                                        At(0x4E693C, 0x4E69EC), At(0x4E6F55, 0x4E7005)};
} // namespace
const SiteList kJumpHandlerSites = List(kJumpHandler);

} // namespace vt
