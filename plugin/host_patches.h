// The host code patch set of first-person mode and the camera skip jump.
//
// Applying writes a fixed set of jumps, no-ops, one return, two float constants and one address
// operand into host code; reverting writes the host's own bytes and the saved values back. The
// mode controller alternates the two, starting with an application.
#pragma once

#include <cstdint>

#include "core/host_address.h"

namespace vt {

enum class PatchKind : uint8_t {
    Jump,    // a 5-byte jump to a nominal host address
    Bytes,   // the listed bytes
    Float,   // a float constant inside host code, saved and written 0.5
    Operand, // a 32-bit address operand, saved and written a fixed value
};

struct HostPatch {
    HostAddress site;
    PatchKind kind;
    HostAddress jumpTarget; // Jump
    uint8_t length;         // Jump, Bytes: bytes of `revert` (and of `apply` for Bytes)
    uint8_t apply[6];       // Bytes
    uint8_t revert[6];      // Jump, Bytes: the host's own bytes
    uint32_t value;         // Operand: the value written on applying
};

constexpr int kHostPatchCount = 16;
extern const HostPatch kHostPatchSet[kHostPatchCount];

// Saved values of the value entries, filled on applying.
struct HostPatchSaved {
    float savedPatchFloatA;
    float savedPatchFloatB;
    uint32_t savedPatchOperand;
};
extern HostPatchSaved HostPatchState;

void ApplyHostPatches(bool apply);

// The camera skip jump: written by entering first-person mode, the host's bytes written back by
// leaving it.
extern const HostAddress kCameraSkipSite;
extern const uint32_t kCameraSkipTarget; // nominal
extern const uint8_t kCameraSkipHostBytes[5];
void WriteCameraSkipJump();
void RevertCameraSkipJump();

} // namespace vt
