// The host's pad: the object the host's HostGetPad routine gives for a pad index.
#pragma once

#include <cstdint>

namespace vt {

constexpr uint32_t kPadControlsDisabled = 0xDF; // u8: nonzero while the player's controls are off

} // namespace vt
