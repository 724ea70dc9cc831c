// The simulator's own operating-system needs, kept in one place so a Windows build can supply them.
#pragma once

#include <cstdint>

namespace sim {

// First and one-past-last address of the host image range.
constexpr uint32_t kImageBegin = 0x400000;
constexpr uint32_t kImageEnd = 0xA00000;

// Maps the host image range read-write-execute at its own addresses (once per process).
// Returns false when the range is not free.
bool MapHostImage();

// Makes [address, address + size) read-write-execute again (tests may have protected pages).
void UnprotectHostImage();

// Loads and unloads the plug-in as the host's loader would; start-up runs inside LoadPlugin.
void* LoadPlugin(const char* path);
bool UnloadPlugin(void* handle);
const char* LoaderError();
// True while the plug-in at `path` is still mapped in the process.
bool PluginStillLoaded(const char* path);

} // namespace sim
