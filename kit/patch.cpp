#include "kit/patch.h"

#include <cstring>

#include "platform/winapi.h"

namespace vt {

namespace {

// Runs `access` with the bytes made execute-read-write, then restores their protection. A failed
// protection change is not acted on: the host's pages are expected to be there.
template <typename F> void Unprotected(uint32_t address, size_t count, F access) {
    void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    DWORD old = 0;
    const BOOL lifted = VirtualProtect(p, static_cast<DWORD>(count), PAGE_EXECUTE_READWRITE, &old);
    access(p);
    if (lifted) {
        DWORD ignored = 0;
        VirtualProtect(p, static_cast<DWORD>(count), old, &ignored);
    }
}

void WriteRelative(uint32_t site, uint8_t opcode, uint32_t target) {
    uint8_t code[5];
    code[0] = opcode;
    const uint32_t displacement = target - (site + 5);
    std::memcpy(code + 1, &displacement, 4);
    WriteBytes(site, code, sizeof code);
}

} // namespace

void WriteBytes(uint32_t address, const void* bytes, size_t count) {
    if (address == 0 || count == 0) return;
    Unprotected(address, count, [&](void* p) { std::memcpy(p, bytes, count); });
}

void ReadBytes(uint32_t address, void* bytes, size_t count) {
    if (address == 0) {
        std::memset(bytes, 0, count);
        return;
    }
    Unprotected(address, count, [&](void* p) { std::memcpy(bytes, p, count); });
}

void WriteU8(uint32_t address, uint8_t value) {
    WriteBytes(address, &value, 1);
}
void WriteU16(uint32_t address, uint16_t value) {
    WriteBytes(address, &value, 2);
}
void WriteU32(uint32_t address, uint32_t value) {
    WriteBytes(address, &value, 4);
}
void WriteF32(uint32_t address, float value) {
    WriteBytes(address, &value, 4);
}
void WritePointer(uint32_t address, const void* value) {
    WriteU32(address, AddressOf(value));
}

uint8_t ReadU8(uint32_t address) {
    uint8_t v;
    ReadBytes(address, &v, 1);
    return v;
}

uint32_t ReadU32(uint32_t address) {
    uint32_t v;
    ReadBytes(address, &v, 4);
    return v;
}

float ReadF32(uint32_t address) {
    float v;
    ReadBytes(address, &v, 4);
    return v;
}

void FillNop(uint32_t address, size_t count) {
    if (address == 0 || count == 0) return;
    Unprotected(address, count, [&](void* p) { std::memset(p, 0x90, count); });
}

void WriteCall(uint32_t site, uint32_t target) {
    if (site != 0) WriteRelative(site, 0xE8, target);
}

void WriteJump(uint32_t site, uint32_t target) {
    if (site != 0) WriteRelative(site, 0xE9, target);
}

uint32_t RelativeTarget(uint32_t site) {
    if (site == 0) return 0;
    return site + 5 + ReadU32(site + 1);
}

} // namespace vt
