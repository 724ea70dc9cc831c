// The plug-in's text file beside the settings file, Vantorel.ini: its values by the names the tool
// shows and sets, read and rewritten through the plug-in's own reading and writing of its text
// (settings/ini_text.h), so every other line of the player's stays as it is.
#pragma once

#include <string>
#include <vector>

#include "settings/ini_values.h"

namespace cfgtool {

struct IniFile {
    std::string text;
    bool exists = false;
    vt::IniSettingsBlock values = vt::kIniDefaults;
    std::vector<std::string> problems; // the lines the plug-in does not use, as its log words them
};

// The file as the plug-in reads it; a missing file holds the defaults. Throws FileError as
// LoadRecord does, and for a file longer than the plug-in reads.
IniFile LoadIni(const std::string& path);

// The path of the text file that belongs beside the settings file `settingsPath`.
std::string IniBeside(const std::string& settingsPath);

// Every value: name, value, default and range, one a line, under a heading that names the file.
std::string ShowIni(const std::string& path, const IniFile& file);

bool IsIniKey(const std::string& name);
std::vector<std::string> IniKeyNames();

// Sets one value from its text; returns what changed ("head-bob: 1 -> 0.3"). A number outside the
// key's range is refused unless `force`, and then written with a warning that the plug-in does not
// use it. Throws BadInput without touching `file`.
std::string SetIniValue(IniFile& file, const std::string& name, const std::vector<std::string>& values,
                        bool force, std::vector<std::string>& warnings);

// Saves the file's values into its text as the plug-in does; "" or how it was written, as SaveRecord.
std::string SaveIni(const std::string& path, IniFile& file);

// The keys, what each takes and what it is, for help.
std::string IniHelp();

} // namespace cfgtool
