/*
 * Ties a simulated host's lifetime to one object: construction lays the image before any plug-in
 * is loaded into it, and destruction unloads the plug-in and aborts the process if it is still
 * resident.
 */
#include "sim/host/session.h"

#include <cstdio>
#include <cstdlib>

#include "sim/host/image.h"
#include "sim/host/neighbour_loader.h"
#include "sim/host/os.h"
#include "sim/host/plugin_imports.h"
#include "sim/host/winapi.h"

namespace sim {

const char* DefaultPluginPath() {
    const char* env = std::getenv("VANTOREL_PLUGIN");
    // A variable that is set but empty still wins over the built-in path.
    return env != nullptr ? env : VT_PLUGIN_PATH;
}

namespace {
const char* g_loadedPath = nullptr;
}

Session::Session(int edition, const char* pluginPath) {
    LayHostImage(edition);
    LoadPlugin(pluginPath);
}

Session::Session(int edition, Neighbour& loadedFirst, const char* pluginPath) {
    LayHostImage(edition);
    loadedFirst.Load();
    LoadPlugin(pluginPath);
}

void Session::LoadPlugin(const char* pluginPath) {
    handle_ = sim::LoadPlugin(pluginPath);
    if (handle_ == nullptr) error_ = LoaderError();
    if (handle_ != nullptr) WatchPluginImports(handle_);
    // Only the pointer is kept and the destructor reads it again, so the path string must outlive
    // the session.
    g_loadedPath = pluginPath;
}

Session::~Session() {
    if (handle_ == nullptr) return;
    // The hold is process-wide state and would otherwise carry over into the next session.
    ReleaseHeldFile();
    UnloadPlugin(handle_);
    // Every session must start from a freshly loaded plug-in, with its state zero as at load.
    if (PluginStillLoaded(g_loadedPath)) {
        std::fprintf(stderr, "the plug-in stayed loaded after unloading: %s\n", g_loadedPath);
        std::abort();
    }
}

} // namespace sim
