#include "sim/host/plugin_heap.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "sim/host/os.h"

namespace sim {

namespace {

using Malloc = void* (*)(size_t);
using Calloc = void* (*)(size_t, size_t);
using Realloc = void* (*)(void*, size_t);
using Free = void (*)(void*);
using Fopen = std::FILE* (*)(const char*, const char*);
using Fdopen = std::FILE* (*)(int, const char*);
using Fclose = int (*)(std::FILE*);

#if defined(_WIN32)
constexpr const char* kFdopenName = "_fdopen";
#else
constexpr const char* kFdopenName = "fdopen";
#endif

Malloc g_malloc = nullptr;
Calloc g_calloc = nullptr;
Realloc g_realloc = nullptr;
Free g_free = nullptr;
Fopen g_fopen = nullptr;
Fdopen g_fdopen = nullptr;
Fclose g_fclose = nullptr;

PluginHeapCounts g_counts;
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

void* PluginMalloc(size_t size) {
    void* p = g_malloc(size);
    Allocated(p, size);
    return p;
}

void* PluginCalloc(size_t count, size_t size) {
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

std::FILE* PluginFopenStream(const char* path, const char* mode) {
    std::FILE* f = g_fopen(path, mode);
    if (f != nullptr) ++g_counts.openStreams;
    return f;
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

void WatchPluginHeap(void* pluginHandle) {
    g_counts = {};
    g_blocks.clear();
    Replace<Malloc>(pluginHandle, "malloc", &PluginMalloc, g_malloc);
    Replace<Calloc>(pluginHandle, "calloc", &PluginCalloc, g_calloc);
    Replace<Realloc>(pluginHandle, "realloc", &PluginRealloc, g_realloc);
    Replace<Free>(pluginHandle, "free", &PluginFree, g_free);
    Replace<Fopen>(pluginHandle, "fopen", &PluginFopenStream, g_fopen);
    Replace<Fdopen>(pluginHandle, kFdopenName, &PluginFdopen, g_fdopen);
    Replace<Fclose>(pluginHandle, "fclose", &PluginFclose, g_fclose);
}

PluginHeapCounts PluginHeap() {
    return g_counts;
}

} // namespace sim
