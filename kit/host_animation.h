// The host's animation operations the plug-in starts animations with and looks them up by.
#pragma once

#include <cstdint>

#include "kit/host_address.h"
#include "kit/host_call.h"

namespace vt {

constexpr HostAddress kHostAddAnimation = Fixed(0x403620); // cdecl (instance, group, id) -> association
constexpr HostAddress kHostBlendAnimation =
    Fixed(0x403710); // cdecl (instance, group, id, delta) -> association
constexpr HostAddress kHostGetAssociation = Fixed(0x4055C0); // cdecl (instance, id) -> association or 0

// Places in the host's code that start-up changes to make room for one more association group, all
// the same in every edition, with the host's own values there: the number of groups the host builds
// its group table with and the bytes it allocates for it (8 a group and 8 more), the destructor it
// applies to each group when it destroys the table (HostGroupDestruct, thiscall on a table entry), and
// the seven references to its store of loaded animations.
constexpr HostAddress kGroupCountSite = Fixed(0x403903);      // u8
constexpr HostAddress kGroupTableSizeSite = Fixed(0x403911);  // u32
constexpr HostAddress kGroupDestructorSite = Fixed(0x4033F2); // u32, a code address
constexpr int kStoreReferenceCount = 7;
constexpr HostAddress kStoreReferenceSites[kStoreReferenceCount] = {
    Fixed(0x4011A3), Fixed(0x4033C8), Fixed(0x403509), Fixed(0x403C7A),
    Fixed(0x40434D), Fixed(0x4044B2), Fixed(0x40451D)};
constexpr HostAddress kHostGroupDestruct = Fixed(0x4012D0);
constexpr uint8_t kHostGroupCount = 25;
constexpr uint32_t kGroupEntrySize = 8;
constexpr uint32_t GroupTableSize(uint32_t groups) {
    return groups * kGroupEntrySize + 8;
}

inline uint32_t HostAddAnimation(uint32_t instance, int32_t group, int32_t id) {
    return CallCdecl<uint32_t>(kHostAddAnimation.Translate(), instance, group, id);
}
inline uint32_t HostBlendAnimation(uint32_t instance, int32_t group, int32_t id, float delta) {
    return CallCdecl<uint32_t>(kHostBlendAnimation.Translate(), instance, group, id, delta);
}
inline uint32_t HostGetAssociation(uint32_t instance, int32_t id) {
    return CallCdecl<uint32_t>(kHostGetAssociation.Translate(), instance, id);
}

} // namespace vt
