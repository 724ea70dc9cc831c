// The host's pad: the object the host's HostGetPad routine gives for a pad index.
#pragma once

#include <cstdint>

namespace vt {

constexpr uint32_t kPadControlsDisabled = 0xDF; // u8: nonzero while the player's controls are off
// A look axis at full deflection of the stick, as the host's pad look routines report it (the stick's
// own signed range); the host's scaling past its own dead zone may report a little more.
constexpr int kPadAxisFull = 128;

} // namespace vt
