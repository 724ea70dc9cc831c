// The loaded plug-in's own heap and open files, counted where the plug-in reaches the C runtime: its
// imports of malloc, calloc, realloc and free, and of fopen, fdopen and fclose, pointed at the
// simulator's functions (os.h, ReplacePluginImport). Both builds link libstdc++ into the plug-in, so
// its operator new reaches malloc through the same import. What the process allocates besides (the
// simulator, the C runtime's own buffers behind a FILE) is not counted, so the counts are the
// plug-in's alone and the same under Linux and Windows.
#pragma once

#include <cstdint>

namespace sim {

struct PluginHeapCounts {
    long allocations; // blocks allocated (malloc, calloc, a realloc that moved or made one)
    long liveBlocks;  // blocks allocated since the watch began and not yet freed
    int64_t liveBytes;
    long openStreams; // files opened (fopen, fdopen) and not yet closed
};

// Starts counting for the plug-in just loaded (after the session has made it, which watches its file
// opens too), every count at 0; blocks and files the plug-in had before are not counted, and freeing
// or closing one of them counts for nothing.
void WatchPluginHeap(void* pluginHandle);

PluginHeapCounts PluginHeap();

} // namespace sim
