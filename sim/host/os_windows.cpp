// The simulator's operating-system needs under Windows. The host range is part of the launcher's
// own image (host_range.S, linked at 0x401000 in a launcher based at 0x400000), so "mapping" it
// means checking it is where it must be and adding execute to it.
#include <windows.h>

#include <direct.h>

#include <cerrno>
#include <cstdio>

#include "sim/host/os.h"

extern "C" char launcher_host_range[];

namespace sim {

namespace {

bool g_mapped = false;
char g_error[160];

void* At(uint32_t address) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

} // namespace

bool MapHostImage() {
    if (g_mapped) return true;
    if (reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)) != kImageBegin) return false;
    if (reinterpret_cast<uintptr_t>(launcher_host_range) != kLaidBegin) return false;
    DWORD old = 0;
    if (!VirtualProtect(At(kLaidBegin), kImageEnd - kLaidBegin, PAGE_EXECUTE_READWRITE, &old)) return false;
    g_mapped = true;
    return true;
}

void UnprotectHostImage() {
    DWORD old = 0;
    VirtualProtect(At(kLaidBegin), kImageEnd - kLaidBegin, PAGE_EXECUTE_READWRITE, &old);
}

void* LoadPlugin(const char* path) {
    HMODULE module = LoadLibraryA(path);
    if (module == nullptr)
        std::snprintf(g_error, sizeof g_error, "LoadLibraryA(%s) failed, error %lu", path,
                      static_cast<unsigned long>(GetLastError()));
    return reinterpret_cast<void*>(module);
}

bool UnloadPlugin(void* handle) {
    return FreeLibrary(static_cast<HMODULE>(handle)) != 0;
}

bool PluginStillLoaded(const char* path) {
    return GetModuleHandleA(path) != nullptr;
}

const char* LoaderError() {
    return g_error;
}

bool PluginRange(void* handle, uint32_t& begin, uint32_t& end) {
    const auto base = reinterpret_cast<uintptr_t>(handle);
    if (base == 0) return false;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + static_cast<uintptr_t>(dos->e_lfanew));
    begin = static_cast<uint32_t>(base);
    end = static_cast<uint32_t>(base + nt->OptionalHeader.SizeOfImage);
    return true;
}

bool MakeFolder(const char* path) {
    return _mkdir(path) == 0 || errno == EEXIST;
}

bool EnterFolder(const char* path) {
    return MakeFolder(path) && SetCurrentDirectoryA(path) != 0;
}

} // namespace sim
