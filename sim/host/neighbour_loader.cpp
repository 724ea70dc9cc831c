/*
 * Loads the plug-in module through os.h, resolves its five exports, optionally runs its change
 * routine, and forwards hook requests to it. Load comes first: State dereferences a pointer that
 * is null until then, while Hold, Hook and Unhook report failure without their export.
 */
#include "sim/host/neighbour_loader.h"

#include <cstring>

#include "sim/host/os.h"

namespace sim {

const char* DefaultNeighbourPath() {
    return VT_NEIGHBOUR_PATH;
}

Neighbour::~Neighbour() {
    if (handle_ != nullptr) UnloadPlugin(handle_);
}

bool Neighbour::Load(bool changes) {
    if (handle_ != nullptr) return Loaded();
    handle_ = LoadPlugin(path_);
    if (handle_ == nullptr) {
        error_ = LoaderError();
        return false;
    }
    using StateFn = NeighbourState* (*)();
    const auto state = reinterpret_cast<StateFn>(PluginProc(handle_, SIM_NEIGHBOUR_STATE));
    // Kept local because it runs at most once: a later Load returns early while the module is
    // held.
    const auto change = reinterpret_cast<int (*)()>(PluginProc(handle_, SIM_NEIGHBOUR_CHANGE));
    hold_ = reinterpret_cast<int (*)(int, int, int, int)>(PluginProc(handle_, SIM_NEIGHBOUR_HOLD));
    hook_ = reinterpret_cast<int (*)(uint32_t, int, int)>(PluginProc(handle_, SIM_NEIGHBOUR_HOOK));
    unhook_ = reinterpret_cast<int (*)(int)>(PluginProc(handle_, SIM_NEIGHBOUR_UNHOOK));
    if (state == nullptr || change == nullptr || hold_ == nullptr || hook_ == nullptr || unhook_ == nullptr) {
        error_ = "the other plug-in lacks its exports";
        return false;
    }
    // Set only after every export is found, so Loaded stays false on a partial set, though handle_
    // remains for the destructor to unload.
    state_ = state();
    // Its changes at load, before anything else runs, as its own load-time entry would make them.
    if (changes) change();
    return true;
}

const char* Neighbour::FileName() const {
    // A path without separators comes back whole; one ending in a separator gives an empty name.
    const char* name = path_;
    for (const char* p = name; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

bool Neighbour::Hold(NeighbourHold which, bool hold, NeighbourForm form, NeighbourLead lead) {
    return hold_ != nullptr && hold_(which, hold ? 1 : 0, form, lead) != 0;
}

int Neighbour::Hook(uint32_t address, NeighbourForm form, NeighbourLead lead) {
    return hook_ != nullptr ? hook_(address, form, lead) : -1;
}

bool Neighbour::Unhook(int slot) {
    return unhook_ != nullptr && unhook_(slot) != 0;
}

} // namespace sim
