// Writing into host code and data.
//
// Every access lifts the page protection of the bytes it touches to execute-read-write and puts the
// old protection back afterwards. Addresses are final process addresses (already translated where
// the caller wants translation); an address of 0 is never touched, a read of it gives 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vt {

void WriteBytes(uint32_t address, const void* bytes, size_t count);
void ReadBytes(uint32_t address, void* bytes, size_t count);

void WriteU8(uint32_t address, uint8_t value);
void WriteU16(uint32_t address, uint16_t value);
void WriteU32(uint32_t address, uint32_t value);
void WriteF32(uint32_t address, float value);
void WritePointer(uint32_t address, const void* value);
[[nodiscard]] uint8_t ReadU8(uint32_t address);
[[nodiscard]] uint32_t ReadU32(uint32_t address);
[[nodiscard]] float ReadF32(uint32_t address);

// 0x90 over `count` bytes.
void FillNop(uint32_t address, size_t count);

// A 5-byte relative call (0xE8) at `site` to `target`.
void WriteCall(uint32_t site, uint32_t target);
// A 5-byte relative jump (0xE9) at `site` to `target`.
void WriteJump(uint32_t site, uint32_t target);

// The absolute target of the 5-byte relative call or jump at `site`.
[[nodiscard]] uint32_t RelativeTarget(uint32_t site);

// Address of a plug-in routine or object as a 32-bit host value.
template <typename T> [[nodiscard]] uint32_t AddressOf(T* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

} // namespace vt
