// The lowest floor of the plug-in: nothing here includes any other part of it.
//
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
typedef unsigned long SIZE_T;
typedef void* HANDLE;
typedef void* HMODULE;
typedef short SHORT;

// What VirtualQuery tells about the region of pages that holds an address (28 bytes on 32-bit).
typedef struct {
    void* BaseAddress;
    void* AllocationBase;
    DWORD AllocationProtect;
    SIZE_T RegionSize;
    DWORD State;
    DWORD Protect;
    DWORD Type;
} MEMORY_BASIC_INFORMATION;

#define VT_WINAPI __attribute__((stdcall, visibility("default")))
VT_WINAPI BOOL VirtualProtect(void* address, DWORD size, DWORD newProtect, DWORD* oldProtect);
VT_WINAPI SIZE_T VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T length);
VT_WINAPI HMODULE GetModuleHandleA(const char* moduleName);
// The module an address lies in (with GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, `moduleName` is the
// address), and the file a module was loaded from.
VT_WINAPI BOOL GetModuleHandleExA(DWORD flags, const char* moduleName, HMODULE* module);
VT_WINAPI DWORD GetModuleFileNameA(HMODULE module, char* fileName, DWORD size);
VT_WINAPI SHORT GetKeyState(int virtualKey);
// The process's own environment: a variable's value (its length, or the size it needs when `size` is
// too small; 0 when there is no such variable), and setting one.
VT_WINAPI DWORD GetEnvironmentVariableA(const char* name, char* value, DWORD size);
VT_WINAPI BOOL SetEnvironmentVariableA(const char* name, const char* value);
VT_WINAPI DWORD GetCurrentProcessId();
VT_WINAPI BOOL MoveFileExA(const char* existingName, const char* newName, DWORD flags);
VT_WINAPI HANDLE CreateFileA(const char* fileName, DWORD access, DWORD shareMode, void* security,
                             DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
VT_WINAPI BOOL CloseHandle(HANDLE handle);
// Makes the processor see code just written at [base, base + size) of `process`.
VT_WINAPI BOOL FlushInstructionCache(HANDLE process, const void* base, SIZE_T size);

// A moment as Windows keeps it: 100-nanosecond steps since 1 January 1601 (UTC), low word first.
typedef struct {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;

// What GetFileAttributesExA tells of a file at GetFileExInfoStandard, without opening it (36 bytes).
typedef struct {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA;
typedef enum { GetFileExInfoStandard = 0 } GET_FILEEX_INFO_LEVELS;

VT_WINAPI BOOL GetFileAttributesExA(const char* fileName, GET_FILEEX_INFO_LEVELS level, void* information);
// The error code the calling thread's last failed call left (ERROR_FILE_NOT_FOUND and the like).
VT_WINAPI DWORD GetLastError();
VT_WINAPI void GetSystemTimeAsFileTime(FILETIME* now);

typedef unsigned short WORD;
// The date and time GetLocalTime gives.
typedef struct {
    WORD wYear;
    WORD wMonth; // 1 = January
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME;
VT_WINAPI void GetLocalTime(SYSTEMTIME* time);
#undef VT_WINAPI
}

#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_WRITECOPY 0x08
#define PAGE_EXECUTE 0x10
#define PAGE_EXECUTE_READ 0x20
#define PAGE_EXECUTE_READWRITE 0x40
#define PAGE_EXECUTE_WRITECOPY 0x80
#define PAGE_GUARD 0x100
#define MEM_COMMIT 0x1000
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x2
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x4
#define MOVEFILE_REPLACE_EXISTING 0x1
#define GENERIC_READ 0x80000000ul
#define FILE_SHARE_READ 0x1
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_NORMAL 0x80
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define FILE_ATTRIBUTE_READONLY 0x1
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_REPARSE_POINT 0x400
#define ERROR_FILE_NOT_FOUND 2
#endif

// The handle that stands for the calling process wherever a process handle is asked for (what
// GetCurrentProcess returns, without importing it).
static const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
