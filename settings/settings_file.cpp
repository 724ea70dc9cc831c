// The settings file: the record is re-read from "Vantorel.cfg" at the start of every frame, the
// window chord is checked, the window is drawn while open, and the record is written back.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/winapi.h"
#include "settings/settings_fields.h"
#include "settings/settings_frame.h"
#include "settings/settings_record.h"
#include "settings/settings_window.h"

namespace vt {

namespace {

constexpr const char* kSettingsFile = "Vantorel.cfg";
// Written whole first, then put in the settings file's place in one step, so the settings file is
// at every moment either the previous record or the new one, never a part of one.
constexpr const char* kSettingsTempFile = "Vantorel.cfg.tmp";

constexpr const SettingsRecordBlock& kDefaults = kSettingsDefaults;

// Set while the chord is held after it has toggled the window.
uint8_t g_toggleLatch = 0;
// The last write of the file did not happen (folder or file not writable): a missing file is then
// the expected state, not a file someone removed, and the record in memory stays in force.
bool g_lastSaveFailed = false;

// Every field but the padding, which is left as it is.
void SetDefaults() {
    uint8_t padding[sizeof SettingsRecord.padding];
    std::memcpy(padding, SettingsRecord.padding, sizeof padding);
    SettingsRecord = kDefaults;
    std::memcpy(SettingsRecord.padding, padding, sizeof padding);
}

void FiniteOr(float& value, float fallback) {
    if (!std::isfinite(value)) value = fallback;
}

// A float that is not a number or infinite would flow into the host's camera and matrices.
void ReplaceNonFinite() {
    FiniteOr(SettingsRecord.fieldOfView, kDefaults.fieldOfView);
    FiniteOr(SettingsRecord.fieldOfViewAimA, kDefaults.fieldOfViewAimA);
    FiniteOr(SettingsRecord.fieldOfViewAimB, kDefaults.fieldOfViewAimB);
    FiniteOr(SettingsRecord.mouseSensitivity, kDefaults.mouseSensitivity);
    FiniteOr(SettingsRecord.gamepadSensitivity, kDefaults.gamepadSensitivity);
    for (float& c : SettingsRecord.cameraOffset)
        FiniteOr(c, 0.0f);
    for (auto& entry : SettingsRecord.vehicleOffsets)
        for (float& c : entry)
            FiniteOr(c, 0.0f);
}

void ReadSettings() {
    std::FILE* f = std::fopen(kSettingsFile, "rb");
    if (f == nullptr) {
        if (!g_lastSaveFailed) SetDefaults();
        return;
    }
    // A short file replaces only the bytes it holds; bytes past the record are not read.
    uint8_t block[sizeof SettingsRecord];
    const size_t got = std::fread(block, 1, sizeof block, f);
    std::fclose(f);
    std::memcpy(&SettingsRecord, block, got);
    ReplaceNonFinite();
}

// Writes the record as the whole of a new file at `path` and puts it in the settings file's place.
// Whatever goes wrong, the settings file is left as it was, and a new file this call made is removed
// (anything else at `path` is not this call's to remove).
bool SaveSettings(const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(&SettingsRecord, 1, sizeof SettingsRecord, f) == sizeof SettingsRecord;
    const bool closed = std::fclose(f) == 0;
    if (written && closed && MoveFileExA(path, kSettingsFile, MOVEFILE_REPLACE_EXISTING) != 0) return true;
    std::remove(path);
    return false;
}

bool KeyHeld(int32_t virtualKey) {
    return (static_cast<uint16_t>(GetKeyState(virtualKey)) & 0x8000) != 0;
}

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

// The record holds the defaults from load on, so that a short file read in the first frame fills
// only its own bytes and the rest are usable values.
SettingsRecordBlock SettingsRecord = kDefaults;
uint8_t settingsWindowOpen = 0;

void SettingsFrame() {
    ReadSettings();
    CheckToggleChord();
    if (settingsWindowOpen != 0) {
        DrawSettingsWindow();
    }
    g_lastSaveFailed = !SaveSettings(kSettingsTempFile);
}

} // namespace vt
