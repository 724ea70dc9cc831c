#include "kit/readable.h"

#include <cstring>

#include "kit/host_address.h"
#include "platform/winapi.h"

namespace vt {

namespace {

bool ReadableProtection(DWORD protect) {
    if ((protect & PAGE_GUARD) != 0) return false;
    switch (protect & 0xFF) { // the caching modifiers above the low byte do not matter for reading
    case PAGE_READONLY:
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
    case PAGE_EXECUTE_READ:
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY:
        return true;
    default: // PAGE_NOACCESS, and PAGE_EXECUTE, which Windows does not let be read
        return false;
    }
}

bool WritableProtection(DWORD protect) {
    if ((protect & PAGE_GUARD) != 0) return false;
    switch (protect & 0xFF) {
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY:
        return true;
    default:
        return false;
    }
}

bool ExecutableProtection(DWORD protect) {
    if ((protect & PAGE_GUARD) != 0) return false;
    switch (protect & 0xFF) {
    case PAGE_EXECUTE:
    case PAGE_EXECUTE_READ:
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY:
        return true;
    default:
        return false;
    }
}

// True when every page of the range is committed with a protection `allows`.
bool PagesAllow(uint32_t address, size_t count, bool (*allows)(DWORD protect)) {
    if (address == 0 || count == 0) return false;
    const uint64_t end = uint64_t{address} + count;
    if (end > uint64_t{UINT32_MAX} + 1) return false;
    // One query describes a run of pages with the same state and protection; a range can cover more
    // than one run.
    uint64_t at = address;
    while (at < end) {
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQuery(AsPointer(static_cast<uint32_t>(at)), &info, sizeof info) != sizeof info)
            return false;
        if (info.State != MEM_COMMIT || !allows(info.Protect)) return false;
        const uint64_t regionEnd = uint64_t{reinterpret_cast<uintptr_t>(info.BaseAddress)} + info.RegionSize;
        if (regionEnd <= at) return false; // a region that does not reach past the address: no progress
        at = regionEnd;
    }
    return true;
}

} // namespace

bool Readable(uint32_t address, size_t count) {
    return PagesAllow(address, count, &ReadableProtection);
}

bool Writable(uint32_t address, size_t count) {
    return PagesAllow(address, count, &WritableProtection);
}

bool ReadIfReadable(uint32_t address, void* bytes, size_t count) {
    if (!Readable(address, count)) return false;
    std::memcpy(bytes, AsPointer(address), count);
    return true;
}

bool Executable(uint32_t address) {
    if (address == 0) return false;
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(AsPointer(address), &info, sizeof info) != sizeof info) return false;
    return info.State == MEM_COMMIT && ExecutableProtection(info.Protect);
}

} // namespace vt
