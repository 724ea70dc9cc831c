// The loaded plug-in's calls into the C runtime as the simulator sees them. Every session points the
// plug-in's imports of malloc, calloc, realloc and free, of fopen, fdopen, fwrite and fclose, and of
// the low-level open it makes new files and opens a file to write it in place with, at the
// simulator's own functions (os.h, ReplacePluginImport), which count them and pass them on, or fail them as a
// test asks (below); on Linux the file opens also refuse what a file held open by another program (winapi.h,
// HoldFile) or a share that does not answer (winapi.h, LoseShare) would make Windows refuse. Both builds link
// libstdc++ into the plug-in, so its operator new reaches malloc through the same import. What the
// process allocates or opens besides (the simulator, the C runtime's own buffers behind a FILE) is not
// counted, so the counts are the plug-in's alone and the same under Linux and Windows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

struct PluginImportCounts {
    long allocations; // blocks allocated (malloc, calloc, a realloc that moved or made one)
    long liveBlocks;  // blocks allocated since the counts began and not yet freed
    int64_t liveBytes;
    long openStreams; // files opened (fopen, fdopen) and not yet closed
    int fileOpens;    // files opened (fopen, open) or created (open), refused ones included
};

// Starts watching the plug-in just loaded (the session does it), every count at 0.
void WatchPluginImports(void* pluginHandle);

// Counts from here on, every count at 0: blocks and files the plug-in had before are not counted, and
// freeing or closing one of them counts for nothing.
void RestartPluginCounts();

PluginImportCounts PluginImports();

// Failures of the disk the plug-in's files are on, from now on until they are set back or the next
// session is watched. CutPluginWrites: the next `writes` writes (fwrite) longer than `bytes`
// (kEveryWrite: all of them) stop after `bytes` bytes and report that many, with errno EIO, as a
// failing drive or a dropped network share does part-way (kWholeWrites: writes as asked). RefuseNewFiles:
// every new file (the low-level open with O_CREAT) fails with `error` (EACCES: a folder that does not allow
// new files; 0: made as asked).
constexpr size_t kWholeWrites = static_cast<size_t>(-1);
constexpr int kEveryWrite = -1;
void CutPluginWrites(size_t bytes, int writes = kEveryWrite);
void RefuseNewFiles(int error);

// An allocator out of memory, from now on until set back or the next session is watched: the next
// `count` blocks of exactly `bytes` bytes the plug-in asks for (malloc, calloc; kEveryAllocation: all
// of them; 0: none) are refused with a null pointer.
constexpr int kEveryAllocation = -1;
void RefuseAllocations(size_t bytes, int count = kEveryAllocation);

} // namespace sim
