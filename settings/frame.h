// The per-frame settings handler (DrawingEvent).
#pragma once

namespace vt {

// Re-reads the settings file into the record, lets the chord open or close the window, draws the
// window while it is open and writes the record back to the file when the file does not hold it.
void SettingsFrame();

} // namespace vt
