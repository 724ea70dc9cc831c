// The simulator's side of the Windows API the plug-in calls: the key table behind GetKeyState and
// the page protections behind VirtualProtect. On Linux the simulator supplies those functions itself
// (winapi_linux.cpp, with VirtualQuery, FlushInstructionCache, MoveFileExA, CreateFileA, CloseHandle,
// GetFileAttributesExA, GetLastError and GetSystemTimeAsFileTime beside them); on Windows the plug-in calls
// the system's, and winapi_windows.cpp drives and reads the system's state instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

// Keys held down, by virtual-key code (on Windows: the thread's key state, set with
// SetKeyboardState, which the plug-in's GetKeyState on the same thread reads).
void SetKeyHeld(int virtualKey, bool held);
void ReleaseAllKeys();

// The Windows protection constant of the page holding `address` in the host image, as VirtualQuery
// reports it (0 outside the image). Windows reports image pages as copy-on-write (Wine keeps doing so
// after they are written); those are given as their plain writable constants.
uint32_t PageProtection(uint32_t address);

// Changes the protection of the image pages of [address, address + size) to the Windows constant
// `protection`, as another program of the process does with VirtualProtect, and gives the first page's
// protection before the change in `old`. On Linux it is what the stand-in does, neither counted nor
// refused; PAGE_GUARD makes guard pages there too (mapped without access, reported with PAGE_GUARD).
bool ProtectPages(uint32_t address, uint32_t size, uint32_t protection, uint32_t* old = nullptr);

// Makes the laid part of the image read-write for laying it anew, and on Linux forgets the guard
// pages, the refusal and the count of VirtualProtect calls below. LayHostImage calls it.
void ResetPageProtections();

// VirtualProtect refuses every range that touches the page holding `address`, as Windows refuses a
// protection it cannot give, until the next ResetPageProtections (LayHostImage resets). Linux only.
void RefuseProtection(uint32_t address);

// Calls of VirtualProtect seen since the last reset (a test can tell a write went through it).
// Linux only: on Windows the plug-in calls the system's VirtualProtect, which keeps no count.
int VirtualProtectCalls();

// The ranges FlushInstructionCache was asked to flush since the last reset, in the order asked: the
// most recent of them, at least kFlushesKept (a long run flushes millions, and only the last ones
// are ever looked at), and how many were asked in all. Linux only, as above.
struct CodeRange {
    uint32_t at, size;
};
constexpr size_t kFlushesKept = 1024;
const std::vector<CodeRange>& FlushedRanges();
uint64_t FlushCount();

// Calls of MoveFileExA (the plug-in's one-step file replace) since the process started, refused ones
// included. Linux only, as above.
int MoveFileExACalls();

// Another program holds the file at `path` open for reading, sharing it with others as `share` says
// (the FILE_SHARE_* bits: 1 others may read it, 2 write it, 4 remove or rename it; a file held open is
// never replaced by another), until ReleaseHeldFile. Under Windows that is a handle of the simulator's own
// and the system refuses what the sharing does not allow; on Linux the stand-ins and the plug-in's file opens
// (plugin_imports.h) refuse the same.
void HoldFile(const char* path, unsigned share);
void ReleaseHeldFile();
// Whether the file held now forbids opening `path` for reading or for writing. Always false under
// Windows, where the system itself refuses.
bool HeldFileRefuses(const char* path, bool write);

// The working folder's share stops answering, as a network share that is briefly unreachable does,
// until RestoreShare: the file attribute query fails with `windowsError` (ERROR_BAD_NETPATH, say), a
// replace fails, and every file the plug-in opens or makes (plugin_imports.h) fails to open with
// ENOENT, which is what the Windows C runtime makes of a network error. Linux only.
void LoseShare(unsigned long windowsError);
void RestoreShare();
// The error the lost share gives, 0 while it answers (always 0 under Windows).
unsigned long LostShareError();

} // namespace sim
