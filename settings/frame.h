// The per-frame settings handler (DrawingEvent).
#pragma once

namespace vt {

// Brings the record up to date with the settings file (file.h) and the values beyond it with
// Vantorel.ini (ini_file.h), lets the chord open or close the
// window, draws the window while it is open (and otherwise the line that says why first-person mode
// stays off, mode_notice.h, while one is up) and writes the record back to the file when the file
// does not hold it, and the values beyond it to theirs.
void SettingsFrame();

} // namespace vt
