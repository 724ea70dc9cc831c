// The settings record's fields by the names the tool shows and sets.
#pragma once

#include <string>
#include <vector>

#include "settings/record.h"

namespace cfgtool {

// Every field: name, value, unit, default and the window's range, one a line in columns as wide as
// their widest value; vehicle offsets only for the models whose offset is not zero. The value is
// the one the game uses (the default for a float that is not a finite number). A value outside the
// window's range, or one the game cannot use, is marked, and a note under the table says why.
std::string ShowRecord(const vt::SettingsRecordBlock& record);

// The fields (with the model and axis where they have them) whose values in `record` set would
// refuse even with --force, each with why: "fov: 0 cannot be used: a field of view must be more
// than 0 and less than 180". Empty when there are none.
std::vector<std::string> UnusableFields(const vt::SettingsRecordBlock& record);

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
