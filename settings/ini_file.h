// "Vantorel.ini" in the working folder, the settings beyond the record in text (ini_text.h): read
// at the start of a frame and saved at its end by the rules of a watched file, as the settings file
// is (watched_file.h). The plug-in never makes it unless a value is changed in the settings window.
#pragma once

namespace vt {

constexpr const char* kIniFileName = "Vantorel.ini";
constexpr const char* kIniTempFileName = "Vantorel.ini.tmp";
// The longest file that is read: a longer one is not read (its values are the defaults) and never
// written over.
constexpr unsigned kIniLargestFile = 16384;

// Brings IniSettings up to date with the file at the start of a frame. A missing, empty or unreadable
// file gives every value its default; each line that is not used is logged once, with its number.
void ReadIniFile();

// Saves IniSettings into the file at the end of a frame when they differ from what it holds, keeping
// every other line of the player's. Nothing is written over a file that could not be read.
void WriteIniFile();

} // namespace vt
