// The settings window's chord as a fresh settings file holds it (Alt, then B), for the programs and
// tests that open and close the window the way a player does. Taken from the plug-in's defaults, so
// that the keys pressed here are always the ones the plug-in waits for; the defaults' own values are
// checked against the settings file's bytes by the settings tests.
#pragma once

#include "settings/defaults.h"
#include "sim/host/winapi.h"

namespace sim {

inline constexpr int kChordKey1 = vt::kSettingsDefaults.toggleKey1;
inline constexpr int kChordKey2 = vt::kSettingsDefaults.toggleKey2;

// Holds both keys of the chord down, or lets both go.
inline void HoldChord(bool held) {
    SetKeyHeld(kChordKey1, held);
    SetKeyHeld(kChordKey2, held);
}

} // namespace sim
