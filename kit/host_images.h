// The host's BMP reader, and the byte inside its code that gives the kind of stream it opens.
#pragma once

#include <cstdint>

#include "kit/host_address.h"

namespace vt {

constexpr HostAddress kHostImageReadBmp{0x5AFE70, 0x5B0130}; // cdecl (stream*) -> image
// The immediate byte 21 bytes into the reader's code: 2 (a file) as the host has it, 3 (a memory
// block) while the plug-in reads its pictures.
constexpr HostAddress kReaderStreamKind{0x5AFE85, 0x5B0145};
constexpr uint8_t kStreamKindFile = 2;
constexpr uint8_t kStreamKindMemory = 3;

} // namespace vt
