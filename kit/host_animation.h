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
