#include "kit/mode_places.h"

#include <cstddef>

#include "kit/host_camera.h"

namespace vt {

namespace {

// The host's bytes known here: the first of the extent.
template <size_t N> constexpr void Known(PlaceDeclaration& p, const uint8_t (&host)[N]) {
    p.hostCount = static_cast<uint8_t>(N);
    for (size_t i = 0; i < N; ++i)
        p.host[i] = host[i];
}

// `length` bytes of host instructions at `site`, the first of them `host`; the mode's own bytes there
// count as held (another plug-in that switched the same code off, or gave them back).
template <size_t N>
constexpr PlaceDeclaration Instructions(HostAddress site, uint8_t length, const uint8_t (&host)[N]) {
    PlaceDeclaration p;
    p.site = site;
    p.length = length;
    Known(p, host);
    p.appliedHolds = true;
    return p;
}

// A 5-byte jump at `site` to a host address, over `length` bytes of host instructions.
template <size_t N>
constexpr PlaceDeclaration Jump(HostAddress site, HostAddress target, uint8_t length,
                                const uint8_t (&host)[N]) {
    PlaceDeclaration p = Instructions(site, length, host);
    p.apply = ApplyKind::Jump;
    p.target = target;
    return p;
}

// `apply` over the first bytes of `length` bytes of host instructions.
template <size_t N, size_t M>
constexpr PlaceDeclaration Bytes(HostAddress site, uint8_t length, const uint8_t (&apply)[N],
                                 const uint8_t (&host)[M]) {
    PlaceDeclaration p = Instructions(site, length, host);
    p.apply = ApplyKind::Bytes;
    p.applyCount = static_cast<uint8_t>(N);
    for (size_t i = 0; i < N; ++i)
        p.bytes[i] = apply[i];
    return p;
}

// A 32-bit operand at `site`, the last four bytes of a six-byte host instruction whose other bytes
// are not known here: the host's value there is whatever it is, saved on applying.
constexpr int8_t kOperandAt = 2;
constexpr uint8_t kOperandInstruction = 6;

constexpr PlaceDeclaration OperandInstruction(HostAddress site) {
    PlaceDeclaration p;
    p.site = site;
    p.from = -kOperandAt;
    p.length = kOperandInstruction;
    p.appliedHolds = true;
    p.valueInstruction = true;
    return p;
}

constexpr PlaceDeclaration Float(HostAddress site) {
    PlaceDeclaration p = OperandInstruction(site);
    p.apply = ApplyKind::F32;
    p.value = 0.5f;
    return p;
}

constexpr PlaceDeclaration Operand(HostAddress site, HostAddress value) {
    PlaceDeclaration p = OperandInstruction(site);
    p.apply = ApplyKind::Address;
    p.target = value;
    return p;
}

constexpr PlaceDeclaration CameraValue(uint32_t field) {
    PlaceDeclaration p;
    p.site = Fixed(kHostCamera.v10 + field);
    p.kind = PlaceKind::Data;
    p.length = 4;
    p.apply = ApplyKind::F32;
    p.value = 0.5f;
    return p;
}

// cameraFloatA of the host camera, the same in both editions.
constexpr HostAddress kCameraFloatAAddress = Fixed(kHostCamera.v10 + kCameraFloatA);

constexpr uint8_t kNop = 0x90;
} // namespace

// The extents: 1 `fld dword [esp+disp32]`, whose displacement's upper half is not known; 2 `movzx
// eax, ax` and `fld dword [esp+disp8]`; 3 a short conditional jump; 4 the first byte of the routine's
// first instruction (its length is not known); 5 to 7, 13 and 14 six-byte conditional jumps; 8 a short
// conditional jump and `cmp dword [eax+0x28], imm8`; 9 a short conditional jump and `lea ecx,
// [ebx+disp32]`; 10 to 12 six-byte instructions whose last four bytes are the value; 15 and 16
// six-byte conditional jumps whose displacement is not known here.
constinit const PlaceDeclaration kHostPatchSet[kHostPatchCount] = {
    Jump(At(0x46E715, 0x46E6F5), At(0x46E786, 0x46E766), 7, {0xD9, 0x84, 0x24, 0x74, 0x01}),
    Jump(At(0x46E809, 0x46E7E9), At(0x46E920, 0x46E900), 7, {0x0F, 0xB7, 0xC0, 0xD9, 0x44}),
    Bytes(At(0x493329, 0x4933E9), 2, {kNop, kNop}, {0x74, 0x05}),
    Bytes(At(0x5A5070, 0x5A5330), 1, {0xC3}, {0xD9}),
    Jump(At(0x4F1F75, 0x4F2025), At(0x4F2038, 0x4F20E8), 6, {0x0F, 0x85, 0xBD, 0x00, 0x00, 0x00}),
    Jump(At(0x4A5124, 0x4A5214), At(0x4A5207, 0x4A52F7), 6, {0x0F, 0x84, 0xDD, 0x00, 0x00, 0x00}),
    Jump(At(0x4A53D3, 0x4A54C3), At(0x4A5520, 0x4A5610), 6, {0x0F, 0x84, 0x47, 0x01, 0x00, 0x00}),
    Jump(At(0x4A9400, 0x4A94F0), At(0x4A9436, 0x4A9526), 6, {0x75, 0x4F, 0x83, 0x78, 0x28}),
    Jump(At(0x4C6B39, 0x4C6BD9), At(0x4C6B9C, 0x4C6C3C), 8, {0x74, 0x35, 0x8D, 0x8B, 0xF0}),
    Float(At(0x46BE9B, 0x46BE77)),
    Float(At(0x46BEA5, 0x46BE81)),
    Operand(At(0x50550F, 0x5055EF), kCameraFloatAAddress),
    Bytes(At(0x50F0F3, 0x50F2E3), 6, {kNop, kNop, kNop, kNop, kNop, kNop},
          {0x0F, 0x84, 0xCD, 0x05, 0x00, 0x00}),
    Bytes(At(0x50F111, 0x50F301), 6, {kNop, kNop, kNop, kNop, kNop, kNop},
          {0x0F, 0x84, 0xB9, 0x05, 0x00, 0x00}),
    Bytes(At(0x55FC24, 0x55FD54), 6, {kNop, 0xE9}, {0x0F, 0x83}),
    Bytes(At(0x563C7D, 0x563DAD), 6, {kNop, 0xE9}, {0x0F, 0x86}),
};

// `mov ecx, ebx` and `push dword [esp+disp8]`.
constinit const PlaceDeclaration kCameraSkipJump =
    Jump(Fixed(0x459A6B), Fixed(0x459D2A), 6, {0x89, 0xD9, 0xFF, 0x74, 0x24});

constinit const PlaceDeclaration kCameraValues[kCameraValueCount] = {CameraValue(kCameraFloatA),
                                                                     CameraValue(kCameraFloatB)};

constinit const PlaceList kModePlaceLists[kModePlaceListCount] = {
    DeclaredPlaces(kHostPatchSet), DeclaredPlace(kCameraSkipJump), DeclaredPlaces(kCameraValues)};

} // namespace vt
