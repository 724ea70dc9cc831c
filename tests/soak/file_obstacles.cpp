/*
 * Puts one obstacle at a time in the way of Vantorel.cfg, in the working folder, and after each
 * frame judges whether the file on disk fits that obstacle. Put clears the old obstacle, then
 * records the file's bytes and stamp as the reference that Check compares with while the file
 * cannot be written. Remove and Write play another program, and do nothing while the file is
 * locked or held. A fault found while clearing an obstacle waits in pending_ until the next Check
 * or Finish returns it.
 */
#include "tests/soak/file_obstacles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "sim/host/winapi.h"
#include "tests/settings_file_bytes.h"

namespace soak {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFile = "Vantorel.cfg";
constexpr const char* kTemp = "Vantorel.cfg.tmp";
// Where the new file is made while something else stands at kTemp (the folder put up there).
constexpr const char* kNextTemp = "Vantorel.cfg.1.tmp";
constexpr size_t kRecordSize = 884;
// FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_DELETE
constexpr unsigned kShareRead = 1, kShareWrite = 2, kShareDelete = 4;

// A missing file reads as an empty vector, just as an empty file does; Check asks StampOf to tell
// the two apart.
std::vector<uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// True for a folder as well as a file, since StampOf succeeds on both.
bool Exists(const char* path) {
    sim::FileStamp ignored;
    return sim::StampOf(path, ignored);
}

} // namespace

const char* Name(Obstacle o) {
    switch (o) {
    case Obstacle::None:
        return "no obstacle";
    case Obstacle::ReadOnly:
        return "a read-only file";
    case Obstacle::FolderAtTemp:
        return "a folder at the new file's name";
    case Obstacle::HeldSharingAll:
        return "held by another program, sharing all";
    case Obstacle::HeldSharingWrites:
        return "held by another program, sharing reads and writes";
    case Obstacle::HeldSharingReads:
        return "held by another program, sharing reads";
    case Obstacle::Held:
        return "held by another program without sharing";
    case Obstacle::Count:
        break;
    }
    return "?";
}

// Under Windows nobody else can read a file held without sharing reads, so what it holds is compared
// once it is let go, before the next frame can write it.
void SettingsFileWatch::TakeAway() {
    std::error_code ignored;
    switch (now_) {
    case Obstacle::ReadOnly:
        sim::SetReadOnly(kFile, false);
        break;
    case Obstacle::FolderAtTemp:
        fs::remove(kTemp, ignored);
        break;
    case Obstacle::HeldSharingAll:
    case Obstacle::HeldSharingWrites:
    case Obstacle::HeldSharingReads:
    case Obstacle::Held:
        // Let go first: under Windows the read below would fail while the hold lasts. now_ still
        // names the old obstacle here and is reset only at the end.
        sim::ReleaseHeldFile();
        if (now_ == Obstacle::Held && ReadFile(kFile) != lockedBytes_)
            pending_ = "the settings file was written while another program held it without sharing";
        break;
    case Obstacle::None:
    case Obstacle::Count:
        break;
    }
    now_ = Obstacle::None;
}

void SettingsFileWatch::Put(Obstacle next) {
    TakeAway();
    // TakeAway has already run, so this and the later early returns leave None in force, and the
    // next frame is judged as an unobstructed one.
    if (next != Obstacle::None && next != Obstacle::FolderAtTemp && !Exists(kFile)) return;
    // Read before the obstacle goes up, as a hold without sharing would block this read too.
    lockedBytes_ = ReadFile(kFile);
    std::error_code ignored;
    switch (next) {
    case Obstacle::ReadOnly:
        if (!sim::SetReadOnly(kFile, true)) return;
        break;
    case Obstacle::FolderAtTemp:
        // Also false when something already stands at that name, so an existing file or folder is
        // not taken for the obstacle.
        if (!fs::create_directory(kTemp, ignored)) return;
        break;
    case Obstacle::HeldSharingAll:
        sim::HoldFile(kFile, kShareRead | kShareWrite | kShareDelete);
        break;
    case Obstacle::HeldSharingWrites:
        sim::HoldFile(kFile, kShareRead | kShareWrite);
        break;
    case Obstacle::HeldSharingReads:
        sim::HoldFile(kFile, kShareRead);
        break;
    case Obstacle::Held:
        sim::HoldFile(kFile, 0);
        break;
    case Obstacle::None:
    case Obstacle::Count:
        break;
    }
    now_ = next;
    // Taken after the obstacle is up, so that the read-only attribute set above is part of the
    // reference and not seen as a change.
    sim::StampOf(kFile, lockedStamp_);
}

const char* SettingsFileWatch::Finish() {
    TakeAway();
    const char* wrong = pending_;
    pending_ = nullptr;
    return wrong;
}

bool SettingsFileWatch::Remove() {
    if (!OthersMayChange()) return false;
    std::error_code ignored;
    // fs::remove returns false when there was no file, so removals_ counts only files that were
    // really there.
    if (!fs::remove(kFile, ignored)) return false;
    ++removals_;
    return true;
}

bool SettingsFileWatch::Write(const uint8_t* bytes, size_t length) {
    if (!OthersMayChange()) return false;
    FILE* f = std::fopen(kFile, "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes, 1, length, f) == length;
    if (std::fclose(f) != 0 || !written) {
        // Opening with "wb" has already emptied the file, so returning false here would tell the
        // caller that nothing changed when its contents are in fact unknown.
        std::fprintf(stderr, "another program could not write the settings file\n");
        std::abort();
    }
    // A length of 883 counts as short, 884 does not.
    if (length < kRecordSize) ++shortWrites_;
    return true;
}

const char* SettingsFileWatch::Check(const std::vector<uint8_t>& record, bool known) {
    // Comes before the counting, so a frame that reports an earlier fault is not added to frames_.
    if (const char* wrong = pending_) {
        pending_ = nullptr;
        return wrong;
    }
    const int kind = static_cast<int>(now_);
    ++frames_[kind];
    sim::FileStamp stamp{};
    const bool present = sim::StampOf(kFile, stamp);
    // Read only where the file is not held without sharing reads: under Windows that read would fail.
    const std::vector<uint8_t> bytes = now_ == Obstacle::Held ? lockedBytes_ : ReadFile(kFile);
    switch (now_) {
    case Obstacle::ReadOnly:
    case Obstacle::HeldSharingReads:
    case Obstacle::Held:
        // An unknown record counts as held back too, as it may differ from the file.
        if (!known || record != lockedBytes_) ++heldBack_[kind];
        if (!present || bytes != lockedBytes_) return "the settings file was written while it could not be";
        // Catches a rewrite with the very same bytes, which the comparison above cannot see.
        if (!(stamp == lockedStamp_))
            return "the settings file's last write or attributes changed while it could not be written";
        if (now_ == Obstacle::ReadOnly && Exists(kTemp))
            return "a new file was left beside a read-only settings file";
        return nullptr;
    case Obstacle::FolderAtTemp: {
        sim::FileStamp temp{};
        if (!sim::StampOf(kTemp, temp) || !temp.folder) return "the folder at the new file's name is gone";
        break;
    }
    case Obstacle::None:
    case Obstacle::HeldSharingAll:
    case Obstacle::HeldSharingWrites:
    case Obstacle::Count:
        if (Exists(kTemp)) return "a new file was left beside the settings file";
        break;
    }
    // Reached only under obstacles that let a frame write. A missing or short file, say 100 bytes,
    // passes below, because only a full 884-byte record has its floats and invert bytes examined.
    if (Exists(kNextTemp)) return "a new file was left beside the settings file";
    // Another program writes only values of the window's ranges and signs, the window too.
    return bytes.size() == kRecordSize ? settings_bytes::RecordFault(bytes.data(), true) : nullptr;
}

} // namespace soak
