// The per-frame settings handler: the file in, the window chord, the window, the file out.
#include "settings/frame.h"

#include <cstdint>

#include "platform/winapi.h"
#include "settings/file.h"
#include "settings/ini_file.h"
#include "settings/mode_notice.h"
#include "settings/record.h"
#include "settings/window.h"

namespace vt {

namespace {

// Set while the chord is held after it has toggled the window.
uint8_t g_toggleLatch = 0;

bool KeyHeld(int32_t virtualKey) {
    return (static_cast<uint16_t>(GetKeyState(virtualKey)) & 0x8000) != 0;
}

// The second key is asked for only while the first is held.
void CheckToggleChord() {
    if (KeyHeld(SettingsRecord.toggleKey1) && KeyHeld(SettingsRecord.toggleKey2)) {
        if (g_toggleLatch == 0) {
            g_toggleLatch = 1;
            settingsWindowOpen = settingsWindowOpen == 0 ? 1 : 0;
        }
    } else {
        g_toggleLatch = 0;
    }
}

} // namespace

uint8_t settingsWindowOpen = 0;

void SettingsFrame() {
    const bool readable = ReadSettingsFile();
    ReadIniFile(SettingsFileClock(), settingsWindowOpen != 0);
    CheckToggleChord();
    if (settingsWindowOpen != 0) {
        DrawSettingsWindow();
    }
    DrawModeOffNotice();
    // A file that is there but could not be read is not written over: what it holds is unknown.
    if (readable) WriteSettingsFile();
    WriteIniFile(settingsWindowOpen != 0);
}

} // namespace vt
