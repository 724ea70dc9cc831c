// Loads and drives the simulator's other plug-in (sim/neighbour/), beside Vantorel as a game's plug-in
// loader loads many: before Vantorel (a Session made with it) or after (Load once the session is
// there). The other plug-in changes some of the places Vantorel changes, counts its handlers' calls
// and, on request, hooks one of three places of first-person mode's, or any address, in any form
// plug-ins hook with.
#pragma once

#include <cstdint>

#include "sim/neighbour/neighbour_state.h"

namespace sim {

// Path of the other plug-in the simulator loads by default (neighbour.so of the build; under Windows
// Neighbour.asi beside the simulator).
const char* DefaultNeighbourPath();

class Neighbour {
  public:
    // The other plug-in at `path` (a game folder may keep it anywhere).
    explicit Neighbour(const char* path = DefaultNeighbourPath()) : path_(path) {}
    ~Neighbour(); // unloads it
    Neighbour(const Neighbour&) = delete;
    Neighbour& operator=(const Neighbour&) = delete;

    // Loads it into the laid host image and has it make its changes at load (all of them, or, with
    // `changes` false, none: a plug-in of hooks only). False with the loader's error when it could not
    // be loaded or has not the exports.
    bool Load(bool changes = true);
    [[nodiscard]] bool Loaded() const { return state_ != nullptr; }
    [[nodiscard]] const char* Error() const { return error_; }
    // Its file name as a module's name reads (the path's last part).
    [[nodiscard]] const char* FileName() const;

    [[nodiscard]] const NeighbourState& State() const { return *state_; }
    // Writes its hook over one of its places, in `form` leading where `lead` says, or gives the bytes
    // back; false when it was so already (or the form could not be made there).
    bool Hold(NeighbourHold which, bool hold, NeighbourForm form = kFormJump,
              NeighbourLead lead = kLeadOwnModule);
    // Hooks `address` in `form` (kFormEntry: a table entry) leading where `lead` says: the slot of the
    // hook (State().hooks), or -1 when it could not. Unhook gives the bytes back.
    int Hook(uint32_t address, NeighbourForm form, NeighbourLead lead);
    bool Unhook(int slot);

  private:
    void* handle_ = nullptr;
    NeighbourState* state_ = nullptr;
    int (*hold_)(int, int, int, int) = nullptr;
    int (*hook_)(uint32_t, int, int) = nullptr;
    int (*unhook_)(int) = nullptr;
    const char* path_;
    const char* error_ = nullptr;
};

} // namespace sim
