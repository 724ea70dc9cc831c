#include "sim/host/plugin_imports.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unordered_map>

#include "sim/host/os.h"
#include "sim/host/winapi.h"

namespace sim {

namespace {

using Malloc = void* (*)(size_t);
using Calloc = void* (*)(size_t, size_t);
using Realloc = void* (*)(void*, size_t);
using Free = void (*)(void*);
using Fopen = std::FILE* (*)(const char*, const char*);
using Fdopen = std::FILE* (*)(int, const char*);
using Fclose = int (*)(std::FILE*);
using Fwrite = size_t (*)(const void*, size_t, size_t, std::FILE*);
using Open = int (*)(const char*, int, ...);

#if defined(_WIN32)
constexpr const char* kFdopenName = "_fdopen";
constexpr const char* kOpenName = "_open";
#else
constexpr const char* kFdopenName = "fdopen";
constexpr const char* kOpenName = "open";
#endif

Malloc g_malloc = nullptr;
Calloc g_calloc = nullptr;
Realloc g_realloc = nullptr;
Free g_free = nullptr;
Fopen g_fopen = nullptr;
Fdopen g_fdopen = nullptr;
Fclose g_fclose = nullptr;
Fwrite g_fwrite = nullptr;
Open g_open = nullptr;

PluginImportCounts g_counts;
size_t g_writeLimit = kWholeWrites;
int g_writesToCut = kEveryWrite;
int g_newFileError = 0;
size_t g_refusedSize = 0;
int g_allocationsToRefuse = 0;
std::unordered_map<void*, size_t> g_blocks; // the simulator's own heap, not the plug-in's

void Allocated(void* p, size_t size) {
    if (p == nullptr) return;
    ++g_counts.allocations;
    ++g_counts.liveBlocks;
    g_counts.liveBytes += static_cast<int64_t>(size);
    g_blocks[p] = size;
}

void Released(void* p) {
    const auto it = g_blocks.find(p);
    if (it == g_blocks.end()) return; // null, or allocated before the watch
    --g_counts.liveBlocks;
    g_counts.liveBytes -= static_cast<int64_t>(it->second);
    g_blocks.erase(it);
}

// Whether the allocator refuses this block (RefuseAllocations).
bool Refused(size_t size) {
    if (g_allocationsToRefuse == 0 || size != g_refusedSize) return false;
    if (g_allocationsToRefuse > 0) --g_allocationsToRefuse;
    errno = ENOMEM;
    return true;
}

void* PluginMalloc(size_t size) {
    if (Refused(size)) return nullptr;
    void* p = g_malloc(size);
    Allocated(p, size);
    return p;
}

void* PluginCalloc(size_t count, size_t size) {
    if (Refused(count * size)) return nullptr;
    void* p = g_calloc(count, size);
    Allocated(p, count * size);
    return p;
}

// A failed realloc leaves the block as it was; realloc to 0 bytes frees it and returns null in both
// C runtimes.
void* PluginRealloc(void* p, size_t size) {
    void* q = g_realloc(p, size);
    if (q == nullptr && size != 0) return q;
    Released(p);
    Allocated(q, size);
    return q;
}

void PluginFree(void* p) {
    Released(p);
    g_free(p);
}

std::FILE* PluginFopen(const char* path, const char* mode) {
    ++g_counts.fileOpens;
    const bool write = mode[0] != 'r' || std::strchr(mode, '+') != nullptr;
    if (HeldFileRefuses(path, write)) {
        errno = EACCES; // what the C runtime reports for a sharing violation
        return nullptr;
    }
    if (LostShareError() != 0) {
        errno = ENOENT;
        return nullptr;
    }
    std::FILE* f = g_fopen(path, mode);
    if (f != nullptr) ++g_counts.openStreams;
    return f;
}

// The permission argument is there only with O_CREAT; passing on one word more does no harm. A file
// held open by another program refuses what its sharing does not allow, as fopen's does.
int PluginOpen(const char* path, int flags, ...) {
    ++g_counts.fileOpens;
    va_list rest;
    va_start(rest, flags);
    const int permissions = va_arg(rest, int);
    va_end(rest);
    const bool write = (flags & (O_WRONLY | O_RDWR)) != 0;
    const int refused = HeldFileRefuses(path, write) ? EACCES
                        : LostShareError() != 0      ? ENOENT
                        : (flags & O_CREAT) != 0     ? g_newFileError
                                                     : 0;
    if (refused != 0) {
        errno = refused;
        return -1;
    }
    return g_open(path, flags, permissions);
}

size_t PluginFwrite(const void* data, size_t size, size_t count, std::FILE* f) {
    if (size == 0 || g_writeLimit == kWholeWrites || size * count <= g_writeLimit)
        return g_fwrite(data, size, count, f);
    const size_t written = g_fwrite(data, size, g_writeLimit / size, f);
    if (g_writesToCut > 0 && --g_writesToCut == 0) g_writeLimit = kWholeWrites;
    errno = EIO;
    return written;
}

std::FILE* PluginFdopen(int fd, const char* mode) {
    std::FILE* f = g_fdopen(fd, mode);
    if (f != nullptr) ++g_counts.openStreams;
    return f;
}

// A stream is gone after fclose whatever it returns.
int PluginFclose(std::FILE* f) {
    if (f != nullptr) --g_counts.openStreams;
    return g_fclose(f);
}

// Points the import at `replacement` and keeps what the plug-in called before; a second watch of
// the same plug-in keeps the first one's.
template <typename F> void Replace(void* plugin, const char* name, F replacement, F& previous) {
    void* was = ReplacePluginImport(plugin, name, reinterpret_cast<void*>(replacement));
    if (was != nullptr && was != reinterpret_cast<void*>(replacement)) previous = reinterpret_cast<F>(was);
}

} // namespace

void WatchPluginImports(void* pluginHandle) {
    RestartPluginCounts();
    CutPluginWrites(kWholeWrites);
    RefuseNewFiles(0);
    RefuseAllocations(0, 0);
    Replace<Malloc>(pluginHandle, "malloc", &PluginMalloc, g_malloc);
    Replace<Calloc>(pluginHandle, "calloc", &PluginCalloc, g_calloc);
    Replace<Realloc>(pluginHandle, "realloc", &PluginRealloc, g_realloc);
    Replace<Free>(pluginHandle, "free", &PluginFree, g_free);
    Replace<Fopen>(pluginHandle, "fopen", &PluginFopen, g_fopen);
    Replace<Fdopen>(pluginHandle, kFdopenName, &PluginFdopen, g_fdopen);
    Replace<Fclose>(pluginHandle, "fclose", &PluginFclose, g_fclose);
    Replace<Fwrite>(pluginHandle, "fwrite", &PluginFwrite, g_fwrite);
    Replace<Open>(pluginHandle, kOpenName, &PluginOpen, g_open);
}

void RestartPluginCounts() {
    g_counts = {};
    g_blocks.clear();
}

PluginImportCounts PluginImports() {
    return g_counts;
}

void CutPluginWrites(size_t bytes, int writes) {
    g_writeLimit = writes == 0 ? kWholeWrites : bytes;
    g_writesToCut = writes;
}

void RefuseNewFiles(int error) {
    g_newFileError = error;
}

void RefuseAllocations(size_t bytes, int count) {
    g_refusedSize = bytes;
    g_allocationsToRefuse = count;
}

} // namespace sim
