// What stands in the settings file's way now and then during the soak, put up and taken away between
// two frames as a player or another program would, and what the file must look like after each frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/host/os.h"

namespace soak {

enum class Obstacle : uint8_t {
    None,
    ReadOnly,          // the player's lock: the file made read-only
    FolderAtTemp,      // a folder at the usual name of the new file a save makes
    HeldSharingAll,    // another program has the file open and lets others read, write and remove it
    HeldSharingWrites, // ... read and write it, not remove it
    HeldSharingReads,  // ... only read it
    Held,              // ... nothing at all
    Count,
};
const char* Name(Obstacle o);

class SettingsFileWatch {
  public:
    // Takes away the obstacle there is and puts up `next`. A lock or a hold needs a file: without one
    // nothing is put up.
    void Put(Obstacle next);
    [[nodiscard]] Obstacle Now() const { return now_; }
    // At the end of the session: takes away the obstacle there is; what is wrong with the file then.
    [[nodiscard]] const char* Finish();
    // Whether another program may write or remove the file now: nothing holds it open or locks it.
    [[nodiscard]] bool OthersMayChange() const {
        return now_ == Obstacle::None || now_ == Obstacle::FolderAtTemp;
    }
    // Another program removes the file / writes it whole or in part (length 0..884); false when it
    // may not now, or did not.
    bool Remove();
    bool Write(const uint8_t* bytes, size_t length);
    // Whether a frame may write the file now: it is neither locked nor held without leave to write.
    [[nodiscard]] bool FrameMayWrite() const {
        return now_ == Obstacle::None || now_ == Obstacle::FolderAtTemp || now_ == Obstacle::HeldSharingAll ||
               now_ == Obstacle::HeldSharingWrites;
    }

    // After a frame: nullptr when the file is as it must be, else what is wrong. A frame that could
    // write leaves no new file behind (a folder put up at its name stays a folder) and a file that
    // keeps the rules another program and the window keep (what it holds is held against what was
    // written, tests/settings_expected.h); a frame that could not (the file locked, or held without
    // leave to write) leaves the file as it was when the obstacle went up: the same bytes, the same
    // last write, still read-only when it was. `record` is the record as it must stand, `known` false
    // when the window may have changed it meanwhile: only to count the frames with a change held back.
    const char* Check(const std::vector<uint8_t>& record, bool known);

    // Frames seen under each obstacle, and of those the frames in which the record held a change the
    // file could not take.
    [[nodiscard]] long Frames(Obstacle o) const { return frames_[static_cast<int>(o)]; }
    [[nodiscard]] long HeldBack(Obstacle o) const { return heldBack_[static_cast<int>(o)]; }
    [[nodiscard]] long Removals() const { return removals_; }
    [[nodiscard]] long ShortWrites() const { return shortWrites_; }

  private:
    void TakeAway();

    Obstacle now_ = Obstacle::None;
    std::vector<uint8_t> lockedBytes_;
    sim::FileStamp lockedStamp_{};
    long frames_[static_cast<int>(Obstacle::Count)] = {};
    long heldBack_[static_cast<int>(Obstacle::Count)] = {};
    long removals_ = 0, shortWrites_ = 0;
    const char* pending_ = nullptr; // found while taking an obstacle away, told by the next check
};

} // namespace soak
