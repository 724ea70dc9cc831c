// Windows launcher prototype for the host simulator.
//
// The launcher is linked at image base 0x400000 with its first section covering 0x401000..0x9FFFFF
// (see host_range.S and the link flags in tools/run_wine_probe.sh). At run time it makes that range
// read-write-execute, fills it with 0xCC, runs a piece of code placed there, drives the key state
// through SetKeyboardState, loads a plug-in shaped DLL with LoadLibraryA and checks what the DLL
// wrote into the range, and replaces a file with MoveFileExA. Every check prints one line; the exit
// code is 0 only if all of them passed.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "probe_layout.h"

extern "C" char launcher_host_range[];

namespace {

constexpr std::uintptr_t kImageBase = 0x400000;
constexpr std::uintptr_t kRangeBegin = 0x401000;
constexpr std::uintptr_t kRangeEnd = 0xA00000; // one past the last host byte
constexpr std::uintptr_t kCodeAddress = 0x4A1150;

int g_failures = 0;

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++g_failures;
}

// The range is part of the launcher's image. Windows reports its pages as PAGE_EXECUTE_WRITECOPY
// until they are first written and PAGE_EXECUTE_READWRITE after that; Wine keeps reporting
// PAGE_EXECUTE_WRITECOPY for image pages even after they were written. Both are writable and
// executable, which the fill and the code run below prove by doing it.
bool is_rwx(DWORD protect) {
    return protect == PAGE_EXECUTE_READWRITE || protect == PAGE_EXECUTE_WRITECOPY;
}

// Walks the range with VirtualQuery; true if every region in it is committed and writable-executable.
bool range_is_committed_rwx(std::uintptr_t begin, std::uintptr_t end) {
    std::uintptr_t at = begin;
    while (at < end) {
        MEMORY_BASIC_INFORMATION mbi{};
        if (VirtualQuery(reinterpret_cast<void*>(at), &mbi, sizeof mbi) != sizeof mbi) return false;
        if (mbi.State != MEM_COMMIT || !is_rwx(mbi.Protect)) {
            std::printf("      region %p size %#lx state %#lx protect %#lx type %#lx\n", mbi.BaseAddress,
                        static_cast<unsigned long>(mbi.RegionSize), static_cast<unsigned long>(mbi.State),
                        static_cast<unsigned long>(mbi.Protect), static_cast<unsigned long>(mbi.Type));
            return false;
        }
        at = reinterpret_cast<std::uintptr_t>(mbi.BaseAddress) + mbi.RegionSize;
    }
    return true;
}

void report_protection(std::uintptr_t at, const char* what) {
    MEMORY_BASIC_INFORMATION mbi{};
    VirtualQuery(reinterpret_cast<void*>(at), &mbi, sizeof mbi);
    std::printf("info: %s: protect %#lx\n", what, static_cast<unsigned long>(mbi.Protect));
}

void check_image_layout() {
    check(reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr)) == kImageBase,
          "launcher loaded at 0x400000");
    check(reinterpret_cast<std::uintptr_t>(launcher_host_range) == kRangeBegin,
          "reserved section starts at 0x401000");
    const auto own_code = reinterpret_cast<std::uintptr_t>(&check_image_layout);
    check(own_code >= kRangeEnd, "launcher code lies above 0x9FFFFF");
}

// The page at 0x400000 holds the launcher's own PE header, which the loader and GetModuleHandleA(NULL)
// users read; it can be made writable like the rest, but it is not filled.
void check_header_page() {
    DWORD old = 0;
    DWORD ignored = 0;
    void* header = reinterpret_cast<void*>(kImageBase);
    const bool lifted = VirtualProtect(header, 0x1000, PAGE_EXECUTE_READWRITE, &old) != 0;
    const bool restored = lifted && VirtualProtect(header, 0x1000, old, &ignored) != 0;
    check(lifted && restored, "header page 0x400000 can be made read-write-execute and restored");
}

void prepare_range() {
    report_protection(kRangeBegin, "range as loaded");
    DWORD old = 0;
    const bool lifted = VirtualProtect(reinterpret_cast<void*>(kRangeBegin), kRangeEnd - kRangeBegin,
                                       PAGE_EXECUTE_READWRITE, &old) != 0;
    check(lifted, "VirtualProtect 0x401000..0x9FFFFF to read-write-execute");
    check(range_is_committed_rwx(kRangeBegin, kRangeEnd),
          "VirtualQuery: whole range committed, writable, executable");
    std::memset(reinterpret_cast<void*>(kRangeBegin), 0xCC, kRangeEnd - kRangeBegin);
    report_protection(kRangeBegin, "first page after the fill");
    const auto* last = reinterpret_cast<const volatile unsigned char*>(kRangeEnd - 1);
    const auto* first = reinterpret_cast<const volatile unsigned char*>(kRangeBegin);
    check(*first == 0xCC && *last == 0xCC, "range filled with 0xCC");
}

void run_code_in_range() {
    static const unsigned char kMovEax42Ret[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3}; // mov eax, 42; ret
    std::memcpy(reinterpret_cast<void*>(kCodeAddress), kMovEax42Ret, sizeof kMovEax42Ret);
    FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(kCodeAddress), sizeof kMovEax42Ret);
    using Fn = int (*)();
    const int got = reinterpret_cast<Fn>(kCodeAddress)();
    char line[64];
    std::snprintf(line, sizeof line, "code at 0x4A1150 returned %d (want 42)", got);
    check(got == 42, line);
}

bool set_key(int vk, bool down) {
    BYTE keys[256];
    if (!GetKeyboardState(keys)) return false;
    keys[vk] = down ? 0x80 : 0x00;
    return SetKeyboardState(keys) != 0;
}

// Loads the probe, lets its DllMain fill the record, unloads it and returns the record.
bool load_probe(probe::Record& out) {
    auto* rec = reinterpret_cast<probe::Record*>(probe::kRecordAddress);
    std::memset(rec, 0, sizeof *rec);
    HMODULE dll = LoadLibraryA("probe.dll");
    if (!dll) {
        std::printf("      LoadLibraryA(probe.dll) failed, error %lu\n",
                    static_cast<unsigned long>(GetLastError()));
        return false;
    }
    out = *rec;
    FreeLibrary(dll);
    return true;
}

void check_probe(bool key_down) {
    check(set_key(probe::kProbeKey, key_down),
          key_down ? "SetKeyboardState: F8 down" : "SetKeyboardState: F8 up");
    probe::Record rec{};
    if (!load_probe(rec)) {
        check(false, "probe.dll loaded");
        return;
    }
    check(rec.marker == probe::kMarker, "probe DllMain wrote its record into the host range");
    check(rec.protect_ok == 1, "probe VirtualProtect on 0x4A2000 succeeded and was restored");
    std::printf("info: probe found protection %#lx at 0x4A2000\n",
                static_cast<unsigned long>(rec.previous_protect));
    check(rec.module_base == kImageBase, "probe GetModuleHandleA(NULL) == 0x400000");
    char line[96];
    const bool bit15 = (rec.key_state & 0x8000) != 0;
    std::snprintf(line, sizeof line, "probe GetKeyState(F8) = 0x%04x, bit 15 %s (want %s)", rec.key_state,
                  bit15 ? "set" : "clear", key_down ? "set" : "clear");
    check(bit15 == key_down, line);
}

bool write_file(const char* name, const char* text) {
    FILE* f = std::fopen(name, "wb");
    if (!f) return false;
    const bool ok = std::fputs(text, f) >= 0;
    return std::fclose(f) == 0 && ok;
}

bool file_is(const char* name, const char* text) {
    char buf[128] = {};
    FILE* f = std::fopen(name, "rb");
    if (!f) return false;
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    return n == std::strlen(text) && std::memcmp(buf, text, n) == 0;
}

void check_file_replace() {
    const bool setup = write_file("x.cfg", "old\n") && write_file("x.cfg.tmp", "new\n");
    check(setup, "wrote x.cfg and x.cfg.tmp");
    const bool moved = MoveFileExA("x.cfg.tmp", "x.cfg", MOVEFILE_REPLACE_EXISTING) != 0;
    check(moved, "MoveFileExA(x.cfg.tmp, x.cfg, MOVEFILE_REPLACE_EXISTING)");
    check(file_is("x.cfg", "new\n"), "x.cfg holds the new contents");
    check(GetFileAttributesA("x.cfg.tmp") == INVALID_FILE_ATTRIBUTES, "x.cfg.tmp is gone");
}

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    check_image_layout();
    check_header_page();
    prepare_range();
    run_code_in_range();
    check_probe(false);
    check_probe(true);
    check_probe(false);
    check_file_replace();
    std::printf("%s: %d check(s) failed\n", g_failures == 0 ? "PASS" : "FAIL", g_failures);
    return g_failures == 0 ? 0 : 1;
}
