// A plug-in shaped test DLL: on process attach it finds the host module, lifts page protection on an
// address in the host range, writes a record there and reads a key through GetKeyState.
#include <windows.h>

#include <cstring>

#include "probe_layout.h"

namespace {

void write_record() {
    probe::Record rec{};
    rec.marker = probe::kMarker;
    rec.module_base = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr)));
    rec.key_state = static_cast<std::uint16_t>(GetKeyState(probe::kProbeKey));

    void* where = reinterpret_cast<void*>(probe::kRecordAddress);
    DWORD old = 0;
    if (!VirtualProtect(where, sizeof rec, PAGE_EXECUTE_READWRITE, &old)) return;
    rec.previous_protect = old;
    DWORD ignored = 0;
    rec.protect_ok = 1;
    std::memcpy(where, &rec, sizeof rec);
    // A failed restore leaves the page writable, so the record can still say so.
    if (!VirtualProtect(where, sizeof rec, old, &ignored)) static_cast<probe::Record*>(where)->protect_ok = 0;
}

} // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) write_record();
    return TRUE;
}
