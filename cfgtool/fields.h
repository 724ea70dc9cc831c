// The settings record's fields by the names the tool shows and sets.
#pragma once

#include <string>
#include <vector>

#include "settings/record.h"

namespace cfgtool {

// Every field: name, value, unit, default and the window's range, one a line; vehicle offsets only
// for the models whose offset is not zero.
std::string ShowRecord(const vt::SettingsRecordBlock& record);

// Sets one field from its values as typed. Returns what changed, one line ("fov: 100 -> 90"), and
// adds a warning for each value outside the window's range (such a value is still set). Throws
// BadInput without touching the record.
std::string SetField(vt::SettingsRecordBlock& record, const std::string& name,
                     const std::vector<std::string>& values, std::vector<std::string>& warnings);

// The fields, their values and units, for --help.
std::string FieldHelp();

} // namespace cfgtool
