// Host globals that several parts of the plug-in read.
#pragma once

#include <cstdint>

#include "core/host_address.h"
#include "core/host_call.h"

namespace vt {

// The host's running time in milliseconds.
constexpr HostAddress kHostTimerMs{0x885B48, 0x885AF8, 0};
inline int32_t HostTimerMs() {
    const uint32_t a = kHostTimerMs.Translate();
    return a == 0 ? 0 : HostField<int32_t>(a, 0);
}

} // namespace vt
