// The two Windows API functions the settings file's save (platform/save.cpp) calls, as the tool
// supplies them on Linux, where no loading process does: the one-step replace is rename, which
// replaces a file (or a link, never what it points to) in one step, and the error it leaves is the
// C library's, in errno, which the save reads first.
#include <cerrno>
#include <cstdio>

#include "platform/winapi.h"

namespace {
unsigned long g_lastError = 0;
constexpr unsigned long kAccessDenied = 5;    // ERROR_ACCESS_DENIED
constexpr unsigned long kGeneralFailure = 31; // ERROR_GEN_FAILURE
} // namespace

extern "C" __attribute__((stdcall)) BOOL MoveFileExA(const char* existingName, const char* newName, DWORD) {
    if (std::rename(existingName, newName) == 0) return 1;
    g_lastError = errno == EACCES || errno == EPERM ? kAccessDenied : kGeneralFailure;
    return 0;
}

extern "C" __attribute__((stdcall)) DWORD GetLastError() {
    return g_lastError;
}
