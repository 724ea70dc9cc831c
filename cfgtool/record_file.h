// The settings file as the plug-in reads and writes it: the record's 884 bytes verbatim.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/record.h"

namespace cfgtool {

struct FileRecord {
    vt::SettingsRecordBlock record;
    bool exists = false;
    uint64_t size = 0; // of the file as it was read
};

// The record the plug-in would make of the file: the defaults when there is no file, a short file's
// bytes over the defaults, the first 884 bytes of a longer one. Throws FileError, before opening
// anything, when PATH is not a plain file (a folder, a link, a device, a pipe) or its folder does not
// exist, and when the file is there but cannot be read.
FileRecord LoadRecord(const std::string& path);

// What to tell the player about a file that is not a whole record long, or "" for one that is (or
// is missing): its size, that the file is binary and what the game makes of it; for show
// (`setting` false) how to get a fresh one, for set what it would write back.
std::string SizeWarning(const std::string& path, const FileRecord& file, bool setting);

// Saves the record as the plug-in does. A read-only PATH (the player's lock) is refused. Otherwise
// the record is written whole to a new PATH.tmp (or, when something the tool did not make stands
// there, to the next free name of PATH.1.tmp to PATH.9.tmp; what stood there is left as it is), which
// then takes PATH's place in one step, so PATH is always either the old record or the new one. When
// no new file can be made or written, or it cannot take PATH's place, the record is written over
// PATH itself, in one write from its start (a missing PATH is made new). Returns "" after a replace
// through PATH.tmp, else the line that says how and why it was written. Throws FileError with PATH as
// it was. A new file this call made is not left behind.
std::string SaveRecord(const std::string& path, const vt::SettingsRecordBlock& record);

// The same save for any bytes as the whole of PATH (the plug-in's text file beside the settings file).
std::string SaveBytes(const std::string& path, const void* bytes, size_t size);

// The bytes of the plain file PATH, at most `largest` and one more (to tell a longer file), refused as
// LoadRecord refuses what is not a plain file; false when nothing is there.
bool ReadFileBytes(const std::string& path, size_t largest, std::string& bytes);

} // namespace cfgtool
