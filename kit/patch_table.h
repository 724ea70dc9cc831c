// The host code patch set of first-person mode as data: every patched place with the host's own bytes
// and what is written there, and the camera skip jump's place and bytes. Edition recognition checks
// the host's bytes; the patch set (plugin/host_patches.h) applies and reverts them.
#pragma once

#include <cstdint>

#include "kit/host_address.h"

namespace vt {

enum class PatchKind : uint8_t {
    Jump,    // a 5-byte jump to a nominal host address
    Bytes,   // the listed bytes
    Float,   // a float constant inside host code, saved and written 0.5
    Operand, // a 32-bit address operand, saved and written a fixed host address
};

struct HostPatch {
    HostAddress site;
    PatchKind kind;
    HostAddress jumpTarget; // Jump
    uint8_t length;         // Jump, Bytes: bytes of `revert` (and of `apply` for Bytes)
    uint8_t apply[6];       // Bytes
    uint8_t revert[6];      // Jump, Bytes: the host's own bytes
    HostAddress operand;    // Operand: the host address written on applying
};

constexpr int kHostPatchCount = 16;
extern const HostPatch kHostPatchSet[kHostPatchCount];

// The indices of the table's two float entries.
constexpr int kFloatEntryA = 9;
constexpr int kFloatEntryB = 10;

// The camera skip jump: written by entering first-person mode, the host's bytes written back by
// leaving it.
extern const HostAddress kCameraSkipSite;
extern const HostAddress kCameraSkipTarget;
extern const uint8_t kCameraSkipHostBytes[5];

} // namespace vt
