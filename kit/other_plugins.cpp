#include "kit/other_plugins.h"

#include <cstdio>
#include <cstring>

#include "kit/host_address.h"
#include "kit/log.h"
#include "kit/patch.h"
#include "kit/readable.h"
#include "platform/winapi.h"

namespace vt {

namespace {

// The longest window FindForeignCode reads in one go: four bytes before the longest place, the place
// and four after.
constexpr size_t kLongestWindow = 32;

void* AsPointer(uint32_t address) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

} // namespace

uint32_t ModuleOf(uint32_t address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const char*>(AsPointer(address)), &module))
        return 0;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module));
}

bool ModulePathOf(uint32_t address, char (&path)[kModulePathLength]) {
    const uint32_t module = ModuleOf(address);
    if (module == 0) return false;
    const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(AsPointer(module)), path, sizeof path);
    if (length == 0 || length >= sizeof path) return false;
    path[length] = '\0';
    return true;
}

bool InHostModule(uint32_t address) {
    const uint32_t module = ModuleOf(address);
    return module != 0 && module == HostModuleBase();
}

bool ModuleNameOf(uint32_t address, char (&name)[kModuleNameLength]) {
    std::snprintf(name, sizeof name, "code outside any module");
    if (ModuleOf(address) == 0) return false;
    char path[kModulePathLength];
    if (!ModulePathOf(address, path)) {
        std::snprintf(name, sizeof name, "another module");
        return false;
    }
    const char* file = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') file = p + 1;
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof name - 1), file);
    return true;
}

bool ForeignCodeAt(uint32_t address, ForeignCode& found) {
    uint8_t bytes[kRelativeLength];
    if (!ReadIfReadable(address, bytes, sizeof bytes)) return false;
    if (bytes[0] != kCallOpcode && bytes[0] != kJumpOpcode) return false;
    uint32_t displacement = 0;
    std::memcpy(&displacement, bytes + 1, 4);
    const uint32_t target = address + kRelativeLength + displacement;
    if (InHostModule(target)) return false;
    found.at = address;
    std::memcpy(found.bytes, bytes, sizeof bytes);
    found.target = target;
    return true;
}

bool FindForeignCode(uint32_t address, size_t count, ForeignCode& found) {
    if (address < kRelativeLength || count == 0) return false;
    const uint32_t first = address - (kRelativeLength - 1);
    // The whole window at once where the process has it readable (one query, where the places are);
    // else one place after the other, as far as each can be read.
    uint8_t window[kLongestWindow];
    const size_t span = (address + count - first) + (kRelativeLength - 1);
    if (span > sizeof window || !ReadIfReadable(first, window, span)) {
        for (uint32_t at = first; at < address + count; ++at)
            if (ForeignCodeAt(at, found)) return true;
        return false;
    }
    for (uint32_t at = first; at < address + count; ++at) {
        const uint8_t* bytes = window + (at - first);
        if (bytes[0] != kCallOpcode && bytes[0] != kJumpOpcode) continue;
        uint32_t displacement = 0;
        std::memcpy(&displacement, bytes + 1, 4);
        const uint32_t target = at + kRelativeLength + displacement;
        if (InHostModule(target)) continue;
        found.at = at;
        std::memcpy(found.bytes, bytes, kRelativeLength);
        found.target = target;
        return true;
    }
    return false;
}

void LogForeignCode(uint32_t address, const ForeignCode& foreign, const char* consequence) {
    HexText bytes;
    char module[kModuleNameLength];
    FormatHex(foreign.bytes, sizeof foreign.bytes, bytes);
    ModuleNameOf(foreign.target, module);
    const char* kind = foreign.bytes[0] == kCallOpcode ? "call" : "jump";
    if (foreign.at == address)
        LogLine("at 0x%08X another plug-in's %s (%s) leads into %s: %s", static_cast<unsigned>(address), kind,
                bytes, module, consequence);
    else
        LogLine("at 0x%08X another plug-in's %s (%s) over 0x%08X leads into %s: %s",
                static_cast<unsigned>(foreign.at), kind, bytes, static_cast<unsigned>(address), module,
                consequence);
}

void LogChangedPlace(uint32_t address, size_t count, const uint8_t* expected, size_t expectedCount,
                     const char* consequence) {
    const unsigned at = static_cast<unsigned>(address);
    if (ForeignCode foreign{}; FindForeignCode(address, count, foreign)) {
        LogForeignCode(address, foreign, consequence);
        return;
    }
    uint8_t found[kLongestHexRun] = {};
    const size_t shown = count < kLongestHexRun ? count : kLongestHexRun;
    if (!ReadIfReadable(address, found, shown)) {
        LogLine("nothing can be read at 0x%08X: %s", at, consequence);
        return;
    }
    HexText foundText;
    FormatHex(found, shown, foundText);
    if (expected == nullptr) {
        LogLine("at 0x%08X the game's code has %s, changed by another plug-in: %s", at, foundText,
                consequence);
        return;
    }
    HexText expectedText;
    FormatHex(expected, expectedCount, expectedText);
    LogLine("at 0x%08X the game's code has %s where %s was, changed by another plug-in: %s", at, foundText,
            expectedText, consequence);
}

void LogKeptInChain(uint32_t address, const char* kind, uint32_t target) {
    char module[kModuleNameLength];
    ModuleNameOf(target, module);
    LogLine("at 0x%08X another plug-in's %s leads into %s: kept, Vantorel calls on to it",
            static_cast<unsigned>(address), kind, module);
}

} // namespace vt
