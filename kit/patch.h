// Writing into host code and data.
//
// Every write lifts the page protection of the bytes it touches to execute-read-write and puts the
// old protection back afterwards, and says whether it wrote: when the protection cannot be lifted
// nothing is written (NotWritable). Addresses are final process addresses (already translated); an address of
// 0 is never touched, and writing there is Ok (an edition without the address has nothing to change). Reading
// needs no protection change: see HostField and ReadHost (kit/host_call.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/status.h"

namespace vt {

Status WriteBytes(uint32_t address, const void* bytes, size_t count);

// True when the `count` bytes at `address` are `expected` (a plain read; the place is one the plug-in
// writes, which a recognised host has readable).
[[nodiscard]] bool Holds(uint32_t address, const void* expected, size_t count);

// WriteBytes over bytes that must hold `expected` first: when they do not, another plug-in has
// changed them, and nothing is written (Changed).
Status WriteOver(uint32_t address, const void* expected, const void* bytes, size_t count);

Status WriteU8(uint32_t address, uint8_t value);
Status WriteU16(uint32_t address, uint16_t value);
Status WriteU32(uint32_t address, uint32_t value);
Status WriteF32(uint32_t address, float value);
Status WritePointer(uint32_t address, const void* value);

// 0x90 over `count` bytes.
Status FillNop(uint32_t address, size_t count);

// The 5-byte relative call and jump: the opcode, then the 32-bit displacement from the next
// instruction.
constexpr uint8_t kCallOpcode = 0xE8;
constexpr uint8_t kJumpOpcode = 0xE9;
constexpr uint32_t kRelativeLength = 5;

// True when `site` holds a 5-byte call (its first byte; a plain read, as Holds).
[[nodiscard]] bool HoldsCall(uint32_t site);

// The five bytes of a relative call or jump (`opcode`) at `site` to `target`, as they are written.
struct RelativeCode {
    uint8_t bytes[kRelativeLength];
};
[[nodiscard]] RelativeCode RelativeBytes(uint32_t site, uint8_t opcode, uint32_t target);

// A 5-byte relative call (0xE8) at `site` to `target`.
Status WriteCall(uint32_t site, uint32_t target);
// A 5-byte relative jump (0xE9) at `site` to `target`.
Status WriteJump(uint32_t site, uint32_t target);

// The absolute target of the 5-byte relative call or jump at `site`; 0 for site 0.
[[nodiscard]] uint32_t RelativeTarget(uint32_t site);

// Address of a plug-in routine or object as a 32-bit host value.
template <typename T> [[nodiscard]] uint32_t AddressOf(T* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

} // namespace vt
