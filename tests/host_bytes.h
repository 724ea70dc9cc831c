// The host's bytes at an address as the plug-in's log writes them: two hexadecimal digits each,
// separated by spaces.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "sim/host/image.h"

namespace host_bytes {

inline std::string Hex(uint32_t address, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X",
                      sim::GetU8(address + static_cast<uint32_t>(i)));
        text += hex;
    }
    return text;
}

} // namespace host_bytes
