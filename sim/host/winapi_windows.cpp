// The Windows side of winapi.h: the plug-in calls the system's GetKeyState, VirtualProtect and file
// functions, so the simulator sets the thread's key state, changes and reads page protections with
// the system's calls and holds files open with handles of its own.
#include <windows.h>

#include "sim/host/os.h"
#include "sim/host/winapi.h"

namespace sim {

namespace {

// The key state the plug-in reads with GetKeyState: the calling thread's, which SetKeyboardState
// sets. The plug-in runs on the simulator's main thread, as in the host.
void SetKeys(int virtualKey, bool held, bool all) {
    BYTE keys[256];
    if (!GetKeyboardState(keys)) return;
    for (int k = 0; k < 256; ++k)
        if (all || k == virtualKey) keys[k] = held ? 0x80 : 0x00;
    SetKeyboardState(keys);
}

} // namespace

void SetKeyHeld(int virtualKey, bool held) {
    if (virtualKey >= 0 && virtualKey < 256) SetKeys(virtualKey, held, false);
}

void ReleaseAllKeys() {
    SetKeys(0, false, true);
}

uint32_t PageProtection(uint32_t address) {
    if (address < kImageBegin || address >= kImageEnd) return 0;
    MEMORY_BASIC_INFORMATION mbi{};
    if (VirtualQuery(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &mbi, sizeof mbi) !=
        sizeof mbi)
        return 0;
    // Image pages are copy-on-write: Windows reports PAGE_EXECUTE_WRITECOPY until a page is written,
    // Wine keeps reporting it afterwards. For the simulator they are plain writable pages.
    switch (mbi.Protect) {
    case PAGE_EXECUTE_WRITECOPY:
        return PAGE_EXECUTE_READWRITE;
    case PAGE_WRITECOPY:
        return PAGE_READWRITE;
    default:
        return mbi.Protect;
    }
}

bool ProtectPages(uint32_t address, uint32_t size, uint32_t protection, uint32_t* old) {
    DWORD was = 0;
    if (!VirtualProtect(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), size, protection, &was))
        return false;
    if (old != nullptr) *old = was;
    return true;
}

// The system keeps the protections and counts nothing.
void ResetPageProtections() {
    ProtectPages(kLaidBegin, kImageEnd - kLaidBegin, PAGE_READWRITE);
}

namespace {
HANDLE g_held = INVALID_HANDLE_VALUE;
}

void HoldFile(const char* path, unsigned share) {
    ReleaseHeldFile();
    g_held = CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void ReleaseHeldFile() {
    if (g_held != INVALID_HANDLE_VALUE) CloseHandle(g_held);
    g_held = INVALID_HANDLE_VALUE;
}

bool HeldFileRefuses(const char*, bool) {
    return false;
}

unsigned long LostShareError() {
    return 0;
}

} // namespace sim
