// "Vantorel.ini" in the working folder, the settings beyond the record in text (ini_text.h): read
// at the start of a frame and saved at its end by the rules of a watched file, as the settings file
// is (watched_file.h). The plug-in never makes it unless a value is changed in the settings window.
#pragma once

#include <cstdint>

namespace vt {

constexpr const char* kIniFileName = "Vantorel.ini";
constexpr const char* kIniTempFileName = "Vantorel.ini.tmp";
// The longest file that is read: a longer one is not read (its values are the defaults) and never
// written over.
constexpr unsigned kIniLargestFile = 16384;
// How often the file is looked at while nothing asks for it in every frame: 250 ms in the 100 ns steps
// of a FILETIME.
constexpr uint64_t kIniLookEvery = 250 * 10'000;

// Brings IniSettings up to date with the file at the start of a frame. A missing, empty or unreadable
// file gives every value its default; each line that is not used is logged once, with its number.
//
// The file is looked at (its attributes asked for, and read when they say it may have changed) in
// the first frame, in every frame while the settings window is open (`windowOpen`) or a change of the
// plug-in's own waits to be saved, and otherwise once the clock `clock` (the one the settings file's
// read took in this frame, in the 100 ns steps of a FILETIME) has moved kIniLookEvery on since it
// was last looked at, or gone back: so a quiet frame costs what it costs without the file, and an
// edit by another program is in use within a quarter of a second.
void ReadIniFile(uint64_t clock, bool windowOpen);

// Saves IniSettings into the file at the end of a frame when they differ from what it holds, keeping
// every other line of the player's; `windowDrawn` when the settings window was drawn in this frame
// (only the window changes the values). Nothing is written over a file that could not be read, nor
// in a frame that did not look at the file (the change is then saved in the next, which does).
void WriteIniFile(bool windowDrawn);

} // namespace vt
