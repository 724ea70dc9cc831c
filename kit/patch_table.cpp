/*
 * Defines the host code places that first-person mode changes, one row per place, with small
 * builders that fill just the fields each kind of row uses. Addresses are nominal and are
 * translated by the code that writes them. Rows are applied and reverted in table order, and the
 * two Float rows must stay at the indices kFloatEntryA and kFloatEntryB.
 */
#include "kit/patch_table.h"

#include <cstddef>

#include "kit/host_camera.h"

namespace vt {

namespace {
constexpr HostAddress At(uint32_t v10, uint32_t v11) {
    return HostAddress{v10, v11, 0};
}

// b0 to b4 are the five host bytes the jump covers, kept for reverting; the displacement is worked
// out on writing. The first row gives 0x46E786 - (0x46E715 + 5) = 0x6C.
constexpr HostPatch Jump(HostAddress site, HostAddress target, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3,
                         uint8_t b4) {
    return HostPatch{site, PatchKind::Jump, target, 5, {}, {b0, b1, b2, b3, b4}, {}};
}
template <size_t N>
constexpr HostPatch Bytes(HostAddress site, const uint8_t (&apply)[N], const uint8_t (&revert)[N]) {
    // N is deduced from both arrays, so lists of unequal length do not compile; it must not exceed
    // 6, the room in HostPatch.
    HostPatch p{site, PatchKind::Bytes, {}, static_cast<uint8_t>(N), {}, {}, {}};
    for (size_t i = 0; i < N; ++i) {
        p.apply[i] = apply[i];
        p.revert[i] = revert[i];
    }
    return p;
}
constexpr HostPatch Float(HostAddress site) {
    return HostPatch{site, PatchKind::Float, {}, 4, {}, {}, {}};
}
constexpr HostPatch Operand(HostAddress site, HostAddress operand) {
    return HostPatch{site, PatchKind::Operand, {}, 4, {}, {}, operand};
}

// cameraFloatA of the host camera, the same in both editions.
constexpr HostAddress kCameraFloatAAddress = Fixed(kHostCamera.v10 + kCameraFloatA);
} // namespace

// Where a row writes just 0x90, 0xE9, the four host bytes after them stay and serve as the jump's
// displacement.
const HostPatch kHostPatchSet[kHostPatchCount] = {
    Jump(At(0x46E715, 0x46E6F5), At(0x46E786, 0x46E766), 0xD9, 0x84, 0x24, 0x74, 0x01),
    Jump(At(0x46E809, 0x46E7E9), At(0x46E920, 0x46E900), 0x0F, 0xB7, 0xC0, 0xD9, 0x44),
    Bytes(At(0x493329, 0x4933E9), {0x90, 0x90}, {0x74, 0x05}),
    Bytes(At(0x5A5070, 0x5A5330), {0xC3}, {0xD9}),
    Jump(At(0x4F1F75, 0x4F2025), At(0x4F2038, 0x4F20E8), 0x0F, 0x85, 0xBD, 0x00, 0x00),
    Jump(At(0x4A5124, 0x4A5214), At(0x4A5207, 0x4A52F7), 0x0F, 0x84, 0xDD, 0x00, 0x00),
    Jump(At(0x4A53D3, 0x4A54C3), At(0x4A5520, 0x4A5610), 0x0F, 0x84, 0x47, 0x01, 0x00),
    Jump(At(0x4A9400, 0x4A94F0), At(0x4A9436, 0x4A9526), 0x75, 0x4F, 0x83, 0x78, 0x28),
    Jump(At(0x4C6B39, 0x4C6BD9), At(0x4C6B9C, 0x4C6C3C), 0x74, 0x35, 0x8D, 0x8B, 0xF0),
    Float(At(0x46BE9B, 0x46BE77)),
    Float(At(0x46BEA5, 0x46BE81)),
    Operand(At(0x50550F, 0x5055EF), kCameraFloatAAddress),
    Bytes(At(0x50F0F3, 0x50F2E3), {0x90, 0x90, 0x90, 0x90, 0x90, 0x90}, {0x0F, 0x84, 0xCD, 0x05, 0x00, 0x00}),
    Bytes(At(0x50F111, 0x50F301), {0x90, 0x90, 0x90, 0x90, 0x90, 0x90}, {0x0F, 0x84, 0xB9, 0x05, 0x00, 0x00}),
    Bytes(At(0x55FC24, 0x55FD54), {0x90, 0xE9}, {0x0F, 0x83}),
    Bytes(At(0x563C7D, 0x563DAD), {0x90, 0xE9}, {0x0F, 0x86}),
};

const HostAddress kCameraSkipSite = Fixed(0x459A6B);
const HostAddress kCameraSkipTarget = Fixed(0x459D2A);
const uint8_t kCameraSkipHostBytes[5] = {0x89, 0xD9, 0xFF, 0x74, 0x24};

} // namespace vt
