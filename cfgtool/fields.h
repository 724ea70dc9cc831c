// The settings record's fields by the names the tool shows and sets.
#pragma once

#include <string>
#include <vector>

#include "settings/record.h"

namespace cfgtool {

// Every field: name, value, unit, default and the window's range, one a line; vehicle offsets only
// for the models whose offset is not zero.
std::string ShowRecord(const vt::SettingsRecordBlock& record);

// Sets one field, named in any case, from its values as typed. Returns what changed, one line
// ("fov: 100 -> 90"). A value outside the window's range is refused unless `force`, and then set
// with a warning added; one the plug-in cannot use (a field of view not between 0 and 180, a
// sensitivity not above 0) is refused all the same. Throws BadInput, naming each value refused (the
// axis of an offset's), without touching the record.
std::string SetField(vt::SettingsRecordBlock& record, const std::string& name,
                     const std::vector<std::string>& values, bool force, std::vector<std::string>& warnings);

// The fields' names as `show` and `set` know them.
std::vector<std::string> FieldNames();

// The fields, what each takes and what it is, for help, in lines of at most 80 columns.
std::string FieldHelp();

} // namespace cfgtool
