// The settings file "Vantorel.cfg" in the working folder, the record's 884 bytes verbatim: what a
// frame takes from it at its start and gives back at its end (frame.cpp).
#pragma once

#include <cstdint>

namespace vt {

constexpr const char* kSettingsFileName = "Vantorel.cfg";
// Written whole first, then put in the settings file's place in one step, so the settings file is at
// every moment either the previous record or the new one, never a part of one. When something the
// plug-in did not make stands at this name, the new file is made as "Vantorel.cfg.1.tmp" (or the
// next free number up to 9) instead.
constexpr const char* kSettingsTempFileName = "Vantorel.cfg.tmp";

// Brings the record up to date with the file at the start of a frame. The file is opened only when
// it may hold something the record does not: its attributes and the clock are asked for every frame
// (no open), and it is read when the attributes differ from those after the plug-in's last read or
// write, or, while its last write lies within a few seconds of the clock reading taken at that read
// or write (coarse time stamps could hide a second edit), in every frame after a read and once, when
// the clock has moved on, after the plug-in's own write. A clock that goes back counts the file as
// recently written once more. Only a file the attribute query reports as not found gives the
// defaults. Returns false when the file cannot be opened or read, or the query fails otherwise: the
// record stays as it is, and the frame must not write the file.
bool ReadSettingsFile();

// The clock reading (GetSystemTimeAsFileTime, in the 100 ns steps of a FILETIME) that this frame's
// ReadSettingsFile took.
uint64_t SettingsFileClock();

// Writes the record to the file at the end of a frame when the file does not hold it. When nothing
// could be written the record stays in force: the file's old contents never undo a change, until
// another program changes the file.
void WriteSettingsFile();

} // namespace vt
