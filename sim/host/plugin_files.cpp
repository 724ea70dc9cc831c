/*
 * Puts counting functions between the plug-in and the C runtime's file opens. WatchPluginFiles
 * swaps the imports and keeps the old pointers, through which the replacements forward. It has to
 * run once per loaded plug-in: a second run would save the replacements as their own targets, and
 * they would call themselves without end.
 */
#include "sim/host/plugin_files.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sim/host/os.h"
#include "sim/host/winapi.h"

namespace sim {

namespace {

using Fopen = std::FILE* (*)(const char*, const char*);
using Open = int (*)(const char*, int, ...);

#if defined(_WIN32)
constexpr const char* kOpenName = "_open";
#else
constexpr const char* kOpenName = "open";
#endif

Fopen g_fopen = nullptr;
Open g_open = nullptr;
int g_opens = 0;

std::FILE* PluginFopen(const char* path, const char* mode) {
    // Counted before the refusal check, so refused opens are included.
    ++g_opens;
    // Only a mode that starts with r and has no plus is reading: "rb" is, "r+b" and "w" are not.
    const bool write = mode[0] != 'r' || std::strchr(mode, '+') != nullptr;
    if (HeldFileRefuses(path, write)) {
        errno = EACCES; // what the C runtime reports for a sharing violation
        return nullptr;
    }
    return g_fopen(path, mode);
}

// The permission argument is there only with O_CREAT; passing on one word more does no harm.
int PluginOpen(const char* path, int flags, ...) {
    ++g_opens;
    va_list rest;
    va_start(rest, flags);
    const int permissions = va_arg(rest, int);
    va_end(rest);
    return g_open(path, flags, permissions);
}

template <typename F> F Replace(void* plugin, const char* name, F replacement) {
    return reinterpret_cast<F>(ReplacePluginImport(plugin, name, reinterpret_cast<void*>(replacement)));
}

} // namespace

void WatchPluginFiles(void* pluginHandle) {
    g_opens = 0;
    g_fopen = Replace<Fopen>(pluginHandle, "fopen", &PluginFopen);
    g_open = Replace<Open>(pluginHandle, kOpenName, &PluginOpen);
}

int PluginFileOpens() {
    return g_opens;
}

} // namespace sim
