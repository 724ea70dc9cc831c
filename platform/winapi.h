// The few Windows API functions the plug-in calls. On Windows they come from the system DLLs; in the
// Linux build the process that loads the plug-in supplies them under the same names, with the same
// signatures and the stdcall convention, so the plug-in code is one and the same on both targets.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
extern "C" {
typedef int BOOL;
typedef unsigned long DWORD;
typedef void* HMODULE;
typedef short SHORT;

#define VT_WINAPI __attribute__((stdcall, visibility("default")))
VT_WINAPI BOOL VirtualProtect(void* address, DWORD size, DWORD newProtect, DWORD* oldProtect);
VT_WINAPI HMODULE GetModuleHandleA(const char* moduleName);
VT_WINAPI SHORT GetKeyState(int virtualKey);
VT_WINAPI BOOL MoveFileExA(const char* existingName, const char* newName, DWORD flags);
VT_WINAPI DWORD GetFileAttributesA(const char* fileName);
#undef VT_WINAPI
}

#define PAGE_EXECUTE_READWRITE 0x40
#define MOVEFILE_REPLACE_EXISTING 0x1
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x1
#endif
