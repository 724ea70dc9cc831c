// Stand-ins for the Windows API functions the plug-in imports, with their Windows names, signatures
// and calling convention. The executable exports them, so the plug-in's undefined references bind
// to them when it is loaded.
#include <cerrno>
#include <cstdio>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/os.h"
#include "sim/winapi.h"

namespace sim {

namespace {

constexpr uint32_t kPage = 0x1000;
constexpr uint32_t kPages = (kImageEnd - kImageBegin) / kPage;
uint8_t g_protection[kPages]; // Windows protection constants, per image page
int16_t g_keys[256];
int g_protectCalls = 0;
int g_moveFileCalls = 0;

int ToPosix(uint32_t windowsProtection) {
    switch (windowsProtection) {
    case 0x01:
        return PROT_NONE;
    case 0x02:
        return PROT_READ;
    case 0x04:
        return PROT_READ | PROT_WRITE;
    case 0x10:
        return PROT_EXEC;
    case 0x20:
        return PROT_READ | PROT_EXEC;
    case 0x40:
        return PROT_READ | PROT_WRITE | PROT_EXEC;
    default:
        return -1;
    }
}

} // namespace

void SetKeyHeld(int virtualKey, bool held) {
    if (virtualKey >= 0 && virtualKey < 256) g_keys[virtualKey] = held ? int16_t(0x8000) : int16_t(0);
}

void ReleaseAllKeys() {
    for (int16_t& k : g_keys)
        k = 0;
}

uint32_t PageProtection(uint32_t address) {
    if (address < kImageBegin || address >= kImageEnd) return 0;
    return g_protection[(address - kImageBegin) / kPage];
}

void ResetPageProtections() {
    for (uint8_t& p : g_protection)
        p = 0x40;
    g_protectCalls = 0;
}

int VirtualProtectCalls() {
    return g_protectCalls;
}

int MoveFileExACalls() {
    return g_moveFileCalls;
}

} // namespace sim

using namespace sim;

#define SIM_WINAPI extern "C" __attribute__((stdcall, visibility("default"), used))

// Page protection of the host image. Pages outside the image are refused, as Windows refuses
// addresses that are not mapped.
SIM_WINAPI int VirtualProtect(void* address, unsigned long size, unsigned long newProtect,
                              unsigned long* old) {
    ++g_protectCalls;
    const uint32_t begin = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)) & ~(kPage - 1);
    const uint32_t end =
        (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)) + size + kPage - 1) & ~(kPage - 1);
    const int posix = ToPosix(static_cast<uint32_t>(newProtect));
    if (size == 0 || begin < kImageBegin || end > kImageEnd || posix < 0 || old == nullptr) return 0;
    if (mprotect(reinterpret_cast<void*>(static_cast<uintptr_t>(begin)), end - begin, posix) != 0) return 0;
    *old = g_protection[(begin - kImageBegin) / kPage];
    for (uint32_t p = begin; p < end; p += kPage)
        g_protection[(p - kImageBegin) / kPage] = static_cast<uint8_t>(newProtect);
    return 1;
}

// The host executable's module is the image at its nominal base.
SIM_WINAPI void* GetModuleHandleA(const char* name) {
    return name == nullptr ? reinterpret_cast<void*>(static_cast<uintptr_t>(kImageBegin)) : nullptr;
}

// Bit 15 set while the key is held.
SIM_WINAPI short GetKeyState(int virtualKey) {
    return virtualKey >= 0 && virtualKey < 256 ? g_keys[virtualKey] : 0;
}

// Replacing a file in one step. As on Windows, a read-only target is not replaced, and without
// MOVEFILE_REPLACE_EXISTING an existing target is not replaced either.
SIM_WINAPI int MoveFileExA(const char* existing, const char* target, unsigned long flags) {
    ++g_moveFileCalls;
    struct stat st {};
    if (existing == nullptr || target == nullptr) return 0;
    if (stat(target, &st) == 0) {
        if ((flags & 0x1) == 0) return 0;
        if ((st.st_mode & 0222) == 0 || S_ISDIR(st.st_mode)) return 0;
    }
    return std::rename(existing, target) == 0 ? 1 : 0;
}

// A file without any write permission bit is read-only, as the replace above has it; a folder has
// the folder attribute (0x10). INVALID_FILE_ATTRIBUTES when there is nothing at the path.
SIM_WINAPI unsigned long GetFileAttributesA(const char* name) {
    struct stat st {};
    if (name == nullptr || stat(name, &st) != 0) return 0xFFFFFFFFul;
    unsigned long attributes = S_ISDIR(st.st_mode) ? 0x10ul : 0x80ul; // directory or normal
    if ((st.st_mode & 0222) == 0) attributes |= 0x1ul;
    return attributes;
}
