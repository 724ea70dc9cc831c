// The settings file as the plug-in reads and writes it: the record's 884 bytes verbatim.
#pragma once

#include <string>

#include "settings/record.h"

namespace cfgtool {

// The record the plug-in would make of the file: the defaults when there is no file, a short file's
// bytes over the defaults, the first 884 bytes of a longer one. Throws FileError when the file is
// there but cannot be read.
vt::SettingsRecordBlock LoadRecord(const std::string& path);

// Writes the whole record to PATH.tmp and puts that in PATH's place in one step, so PATH is always
// either the old record or the new one. A read-only PATH (the player's lock) is not replaced. Throws
// FileError, with PATH as it was and PATH.tmp removed.
void SaveRecord(const std::string& path, const vt::SettingsRecordBlock& record);

} // namespace cfgtool
