// The simulator's operating-system needs under Windows. The host range is part of the launcher's
// own image (host_range.S, linked at 0x401000 in a launcher based at 0x400000), so "mapping" it
// means checking it is where it must be; laying it gives its pages their protections
// (winapi_windows.cpp).
#include <windows.h>

#include <direct.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "sim/host/os.h"

// Only the address of this symbol is used, to check where the linker put the reserved section.
extern "C" char launcher_host_range[];

namespace sim {

namespace {

bool g_mapped = false;
// Holds the text of the latest failed load; a later successful load does not clear it, so it means
// something only right after LoadPlugin returned null.
char g_error[160];

} // namespace

bool MapHostImage() {
    if (g_mapped) return true;
    if (reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)) != kImageBegin) return false;
    if (reinterpret_cast<uintptr_t>(launcher_host_range) != kLaidBegin) return false;
    g_mapped = true;
    return true;
}

namespace {

// LoadLibraryA takes no path of MAX_PATH characters or more; a longer one is loaded as a loader that
// reaches such a folder does, through the wide call and the long-path form of the full path.
HMODULE LoadModule(const char* path) {
    if (std::strlen(path) < MAX_PATH) return LoadLibraryA(path);
    const int count = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (count <= 0) return nullptr;
    std::wstring given(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, given.data(), count);
    std::wstring full(32768, L'\0');
    const DWORD length =
        GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return nullptr;
    full.resize(length);
    return LoadLibraryW((L"\\\\?\\" + full).c_str());
}

} // namespace

void* LoadPlugin(const char* path) {
    HMODULE module = LoadModule(path);
    if (module == nullptr)
        std::snprintf(g_error, sizeof g_error, "loading %s failed, error %lu", path,
                      static_cast<unsigned long>(GetLastError()));
    return reinterpret_cast<void*>(module);
}

bool UnloadPlugin(void* handle) {
    return FreeLibrary(static_cast<HMODULE>(handle)) != 0;
}

bool PluginStillLoaded(const char* path) {
    // GetModuleHandleA adds no reference, so there is nothing to release here, unlike with dlopen
    // on Linux.
    return GetModuleHandleA(path) != nullptr;
}

const char* LoaderError() {
    return g_error;
}

const char* ProgramFile() {
    static char path[MAX_PATH];
    if (path[0] == '\0') {
        const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
        path[n < sizeof path ? n : 0] = '\0';
    }
    return path;
}

const char* GameFile() {
    return ProgramFile();
}

bool PlaceGame(const char* file) {
    return file == nullptr || file[0] == '\0';
}

void* PluginProc(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

// A module handle is the address the DLL is loaded at, so the PE headers can be read straight from
// it. A base of 0x10000000 with a SizeOfImage of 0x5000 gives the range 0x10000000 to 0x10005000.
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

// The DLL's import address table: for every DLL it imports from, the names of its functions beside the
// slots the loader filled with their addresses.
void* ReplacePluginImport(void* handle, const char* name, void* replacement) {
    auto* base = static_cast<uint8_t*>(handle);
    if (base == nullptr) return nullptr;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A zero address means the DLL has no import directory.
    if (imports.VirtualAddress == 0) return nullptr;
    void* previous = nullptr;
    // The descriptor list has no count; an entry with a zero name ends it.
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         d->Name != 0; ++d) {
        // The loader overwrites the FirstThunk array with addresses, so the names are read from
        // the OriginalFirstThunk array, whose entries match the slots index by index.
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA32*>(
            base + (d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->FirstThunk);
        for (size_t i = 0; names[i].u1.AddressOfData != 0; ++i) {
            // A function imported by number has no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL32(names[i].u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
            DWORD old = 0;
            // The slots may lie in a read-only section. One that cannot be made writable is left
            // alone and does not count as found.
            if (!VirtualProtect(&slots[i], sizeof slots[i], PAGE_READWRITE, &old)) continue;
            // Several descriptors may import the same name; the first slot's old address is the
            // one returned.
            if (previous == nullptr)
                previous = reinterpret_cast<void*>(static_cast<uintptr_t>(slots[i].u1.Function));
            slots[i].u1.Function = static_cast<DWORD>(reinterpret_cast<uintptr_t>(replacement));
            // Puts the slot's former protection back.
            VirtualProtect(&slots[i], sizeof slots[i], old, &old);
        }
    }
    return previous;
}

double NowNs() {
    // The counter's frequency is fixed while the system runs, so it is asked for once. At 10000000
    // ticks per second, one tick is 100 ns.
    static const double nsPerTick = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return 1e9 / static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * nsPerTick;
}

bool StampOf(const char* path, FileStamp& stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
    // Time and size come as 32-bit halves, and the high one is widened before the shift: a high
    // half of 1 and a low half of 0 give 4294967296.
    stamp = {(static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                 data.ftLastWriteTime.dwLowDateTime,
             (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0,
             (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
             (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
    return true;
}

bool SetReadOnly(const char* path, bool readOnly) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // Changes the one bit and writes the other attributes back as they were, since
    // SetFileAttributesA replaces the whole set.
    const DWORD wanted =
        readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    return SetFileAttributesA(path, wanted) != 0;
}

bool MakeFolder(const char* path) {
    return _mkdir(path) == 0 || errno == EEXIST;
}

bool EnterFolder(const char* path) {
    // The folder has to exist before it can become the working folder.
    return MakeFolder(path) && SetCurrentDirectoryA(path) != 0;
}

unsigned long ProcessId() {
    return GetCurrentProcessId();
}

bool SetProcessVariable(const char* name, const char* value) {
    return SetEnvironmentVariableA(name, value) != 0;
}

} // namespace sim
