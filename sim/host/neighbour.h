// The simulator's other plug-in (sim/neighbour/), loaded beside Vantorel as a game's plug-in loader
// loads many: before Vantorel (a Session made with it) or after (Load once the session is there). It
// changes some of the places Vantorel changes, counts its handlers' calls and, on request, holds one
// of three places of first-person mode's with a jump of its own.
#pragma once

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

    // Loads it into the laid host image; its load-time entry makes its changes. False with the
    // loader's error when it could not be loaded or has not the exports.
    bool Load();
    [[nodiscard]] bool Loaded() const { return state_ != nullptr; }
    [[nodiscard]] const char* Error() const { return error_; }
    // Its file name as a module's name reads (the path's last part).
    [[nodiscard]] const char* FileName() const;

    [[nodiscard]] const NeighbourState& State() const { return *state_; }
    // Writes its jump over one of its places, or gives the bytes back; false when it was so already.
    bool Hold(NeighbourHold which, bool hold);

  private:
    void* handle_ = nullptr;
    NeighbourState* state_ = nullptr;
    int (*hold_)(int, int) = nullptr;
    const char* path_;
    const char* error_ = nullptr;
};

} // namespace sim
