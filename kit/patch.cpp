#include "kit/patch.h"

#include <cstring>

#include "kit/host_call.h"
#include "platform/winapi.h"

namespace vt {

namespace {

// Runs `access` with the bytes made execute-read-write, then restores their protection. Bytes whose
// protection cannot be lifted are not touched: writing through it would fault. A protection that
// cannot be put back leaves the bytes written and writable, which the host's code does not notice,
// so the write has been done all the same.
template <typename F> Status Unprotected(uint32_t address, size_t count, F access) {
    void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    DWORD old = 0;
    if (!VirtualProtect(p, static_cast<DWORD>(count), PAGE_EXECUTE_READWRITE, &old))
        return Status::NotWritable;
    access(p);
    DWORD ignored = 0;
    VirtualProtect(p, static_cast<DWORD>(count), old, &ignored);
    return Status::Ok;
}

Status WriteRelative(uint32_t site, uint8_t opcode, uint32_t target) {
    const RelativeCode code = RelativeBytes(site, opcode, target);
    return WriteBytes(site, code.bytes, sizeof code.bytes);
}

} // namespace

Status WriteBytes(uint32_t address, const void* bytes, size_t count) {
    if (address == 0 || count == 0) return Status::Ok;
    return Unprotected(address, count, [&](void* p) { std::memcpy(p, bytes, count); });
}

bool Holds(uint32_t address, const void* expected, size_t count) {
    return address != 0 &&
           std::memcmp(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), expected, count) == 0;
}

Status WriteOver(uint32_t address, const void* expected, const void* bytes, size_t count) {
    if (address == 0 || count == 0) return Status::Ok;
    if (!Holds(address, expected, count)) return Status::Changed;
    return WriteBytes(address, bytes, count);
}

Status WriteU8(uint32_t address, uint8_t value) {
    return WriteBytes(address, &value, 1);
}
Status WriteU16(uint32_t address, uint16_t value) {
    return WriteBytes(address, &value, 2);
}
Status WriteU32(uint32_t address, uint32_t value) {
    return WriteBytes(address, &value, 4);
}
Status WriteF32(uint32_t address, float value) {
    return WriteBytes(address, &value, 4);
}
Status WritePointer(uint32_t address, const void* value) {
    return WriteU32(address, AddressOf(value));
}

Status FillNop(uint32_t address, size_t count) {
    if (address == 0 || count == 0) return Status::Ok;
    return Unprotected(address, count, [&](void* p) { std::memset(p, 0x90, count); });
}

RelativeCode RelativeBytes(uint32_t site, uint8_t opcode, uint32_t target) {
    RelativeCode code{{opcode}};
    const uint32_t displacement = target - (site + kRelativeLength);
    std::memcpy(code.bytes + 1, &displacement, 4);
    return code;
}

bool HoldsCall(uint32_t site) {
    return Holds(site, &kCallOpcode, 1);
}

Status WriteCall(uint32_t site, uint32_t target) {
    return site == 0 ? Status::Ok : WriteRelative(site, kCallOpcode, target);
}

Status WriteJump(uint32_t site, uint32_t target) {
    return site == 0 ? Status::Ok : WriteRelative(site, kJumpOpcode, target);
}

uint32_t RelativeTarget(uint32_t site) {
    if (site == 0) return 0;
    return site + kRelativeLength + ReadHost<uint32_t>(site + 1);
}

} // namespace vt
