/*
 * Loads the plug-in module through the loader calls of os.h, looks up its exports, and sends later
 * requests through the pointers found; State may be read only after Load has returned true.
 */
#include "sim/host/neighbour.h"

#include <cstring>

#include "sim/host/os.h"

namespace sim {

const char* DefaultNeighbourPath() {
    return VT_NEIGHBOUR_PATH;
}

Neighbour::~Neighbour() {
    if (handle_ != nullptr) UnloadPlugin(handle_);
}

bool Neighbour::Load() {
    // With a module already held, nothing is loaded again; the answer stays false if its exports
    // were not found.
    if (handle_ != nullptr) return Loaded();
    handle_ = LoadPlugin(path_);
    if (handle_ == nullptr) {
        error_ = LoaderError();
        return false;
    }
    using StateFn = NeighbourState* (*)();
    const auto state = reinterpret_cast<StateFn>(PluginProc(handle_, SIM_NEIGHBOUR_STATE));
    hold_ = reinterpret_cast<int (*)(int, int)>(PluginProc(handle_, SIM_NEIGHBOUR_HOLD));
    if (state == nullptr || hold_ == nullptr) {
        error_ = "the other plug-in lacks its exports";
        return false;
    }
    state_ = state();
    return true;
}

const char* Neighbour::FileName() const {
    // For mods/a.so, name moves past the slash to a.so.
    const char* name = path_;
    for (const char* p = name; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

bool Neighbour::Hold(NeighbourHold which, bool hold) {
    return hold_ != nullptr && hold_(which, hold ? 1 : 0) != 0;
}

} // namespace sim
