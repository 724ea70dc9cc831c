// The simulator's own operating-system needs, kept in one place so that every other simulator file
// is the same on Linux and on Windows. os_linux.cpp and os_windows.cpp implement it.
#pragma once

#include <cstdint>

namespace sim {

// First and one-past-last address of the host image range.
constexpr uint32_t kImageBegin = 0x400000;
constexpr uint32_t kImageEnd = 0xA00000;
// The first page of the range is the host executable's header. The simulator lays nothing there:
// under Windows it is the launcher's own header, which the loader and GetModuleHandleA(NULL) read.
constexpr uint32_t kLaidBegin = 0x401000;

// Makes the host image range the simulator's at its own addresses (once per process), the header page
// read-only; LayHostImage gives the rest its protections (image.h). Returns false when the range is
// not there for the simulator (Linux: not free; Windows: the launcher is not at 0x400000 or its
// reserved section is not at 0x401000).
bool MapHostImage();

// Loads and unloads the plug-in as the host's loader would; start-up runs inside LoadPlugin.
void* LoadPlugin(const char* path);
bool UnloadPlugin(void* handle);
const char* LoaderError();
// The path of the running program's executable (Linux: /proc/self/exe; Windows: the launcher's path);
// empty when it is not known.
const char* ProgramFile();
// The game's executable as the system names it to a plug-in (GetModuleFileNameA for the host's
// module), whose folder is the game's folder: the program's own file, unless a test has put the game
// elsewhere with PlaceGame. Only the Linux stand-in can do that (the launcher's path under Windows is
// the system's): PlaceGame answers false there, and null or "" puts the game back at the program.
const char* GameFile();
bool PlaceGame(const char* file);
// A function a loaded module exports, by name (dlsym, GetProcAddress); nullptr when there is none.
void* PluginProc(void* handle, const char* name);
// True while the plug-in at `path` is still mapped in the process.
bool PluginStillLoaded(const char* path);
// The address range the loaded plug-in occupies, [begin, end).
bool PluginRange(void* handle, uint32_t& begin, uint32_t& end);
// Points the loaded plug-in's import of the C runtime's function `name` at `replacement`, so that
// the plug-in's calls of it (and only the plug-in's) reach the simulator first. Returns what the
// plug-in called before, nullptr when it does not import the function. Linux: the shared object's
// GOT slots; Windows: the DLL's import address table.
void* ReplacePluginImport(void* handle, const char* name, void* replacement);

// A monotonic clock in nanoseconds for the simulator's timings, as fine as the system keeps it (the C++
// library's steady clock steps by whole microseconds under Windows).
double NowNs();

// What tells one state of a file from another without reading it, as the system keeps it: the time of
// its last write (Linux: nanoseconds; Windows: 100 ns steps), whether it is read-only (Linux: no write
// permission bit; Windows: the read-only attribute), whether it is a folder, and its size. False when
// nothing is at `path`.
struct FileStamp {
    uint64_t lastWrite;
    bool readOnly;
    bool folder;
    uint64_t size;
    [[nodiscard]] bool operator==(const FileStamp&) const = default;
};
bool StampOf(const char* path, FileStamp& stamp);
// Makes the file at `path` read-only, or writable again, the way a player would (Linux: takes away or
// gives back the write permission bits; Windows: sets or clears the read-only attribute).
bool SetReadOnly(const char* path, bool readOnly);

// Creates a folder; true if it is there afterwards (also when it was there before).
bool MakeFolder(const char* path);
// Creates the folder if it is missing and makes it the working folder of the process.
bool EnterFolder(const char* path);

// The process's id and its own environment, as the plug-in sees them (GetCurrentProcessId,
// SetEnvironmentVariableA under Windows; the stand-ins' getpid and setenv under Linux).
unsigned long ProcessId();
bool SetProcessVariable(const char* name, const char* value);

} // namespace sim
