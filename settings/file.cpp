// The settings file: the record is re-read from "Vantorel.cfg" at the start of every frame, the
// window chord is checked, the window is drawn while open, and the record is written back when the
// file does not already hold it.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kit/log.h"
#include "platform/winapi.h"
#include "settings/fields.h"
#include "settings/frame.h"
#include "settings/record.h"
#include "settings/window.h"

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
// Set when this frame's read found the file holding exactly a whole record, no more and no less,
// in g_fileBytes: the end of the frame then writes only if the record no longer equals it.
bool g_fileWhole = false;
uint8_t g_fileBytes[sizeof SettingsRecord];
// Set when this frame's read found more bytes than a record.
bool g_fileOverlong = false;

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
    g_fileWhole = false;
    g_fileOverlong = false;
    std::FILE* f = std::fopen(kSettingsFile, "rb");
    if (f == nullptr) {
        if (!g_lastSaveFailed) SetDefaults();
        return;
    }
    // A short file replaces only the bytes it holds; bytes past the record are not used. One byte
    // more than the record is asked for only to tell a whole file from an over-long one.
    uint8_t block[sizeof SettingsRecord + 1];
    const size_t got = std::fread(block, 1, sizeof block, f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    const size_t used = got < sizeof SettingsRecord ? got : sizeof SettingsRecord;
    std::memcpy(&SettingsRecord, block, used);
    std::memcpy(g_fileBytes, block, used);
    g_fileWhole = got == sizeof SettingsRecord && !failed;
    g_fileOverlong = got > sizeof SettingsRecord;
    ReplaceNonFinite();
}

// How a save ended; each way of failing is kept apart from the others.
enum class SaveResult {
    Replaced,       // a new file was written whole and took the settings file's place
    WrittenInPlace, // no new file could be made or written; the record was written over the file
    ReplaceRefused, // the new file was written but could not take the settings file's place
    ReadOnly,       // no new file could be made and the settings file is read-only: left alone
    InPlaceFailed,  // no new file could be made, and writing over the settings file failed too
};

// Writes the record as the whole of a new file at `path`. A new file this call made that is not
// whole is removed (anything else at `path` is not this call's to remove). On failure `error` is the
// C library's error of the step that failed.
bool WriteNewFile(const char* path, int& error) {
    errno = 0;
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        error = errno;
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(&SettingsRecord, 1, sizeof SettingsRecord, f) == sizeof SettingsRecord;
    error = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    if (written) error = errno;
    std::remove(path);
    return false;
}

// The record written over the settings file itself, in one write of the whole record. A file that
// is at most a record long is written from its start without being cut first, so it never passes
// through an empty state; an over-long one has to be cut to the record's length and is rewritten.
SaveResult WriteInPlace(bool fileOverlong, int& error) {
    const DWORD attributes = GetFileAttributesA(kSettingsFile);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return SaveResult::ReadOnly; // the player's lock on the settings
    std::FILE* f = fileOverlong ? nullptr : std::fopen(kSettingsFile, "r+b");
    if (f == nullptr) {
        errno = 0;
        f = std::fopen(kSettingsFile, "wb");
    }
    if (f == nullptr) {
        error = errno;
        return SaveResult::InPlaceFailed;
    }
    errno = 0;
    const bool written = std::fwrite(&SettingsRecord, 1, sizeof SettingsRecord, f) == sizeof SettingsRecord;
    error = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && !closed) error = errno;
    return written && closed ? SaveResult::WrittenInPlace : SaveResult::InPlaceFailed;
}

// A new file put in the settings file's place in one step, so that the settings file is at every
// moment the previous record or the new one. When no new file can be had at all, the record goes
// over the settings file directly rather than not at all: otherwise the next frame's read would
// undo every change made since.
SaveResult SaveSettings(bool fileOverlong, int& newFileError, int& inPlaceError) {
    if (!WriteNewFile(kSettingsTempFile, newFileError)) return WriteInPlace(fileOverlong, inPlaceError);
    if (MoveFileExA(kSettingsTempFile, kSettingsFile, MOVEFILE_REPLACE_EXISTING) != 0)
        return SaveResult::Replaced;
    std::remove(kSettingsTempFile);
    return SaveResult::ReplaceRefused;
}

// The kinds of save that have been logged this session: each is logged the first time only, so a
// save that fails every frame gives one line.
uint8_t g_savesLogged = 0;

// The system's text for a C library error; "unknown error" when the step set none.
const char* ErrorText(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

// The first save of each kind other than a plain replace, as a line of the log.
void LogSave(SaveResult saved, int newFileError, int inPlaceError) {
    const uint8_t bit = static_cast<uint8_t>(1u << static_cast<unsigned>(saved));
    if (saved == SaveResult::Replaced || (g_savesLogged & bit) != 0) return;
    g_savesLogged = static_cast<uint8_t>(g_savesLogged | bit);
    switch (saved) {
    case SaveResult::WrittenInPlace:
        LogLine("settings: %s could not be written (%s), so %s was written over in place", kSettingsTempFile,
                ErrorText(newFileError), kSettingsFile);
        break;
    case SaveResult::ReplaceRefused:
        LogLine("settings not saved: %s could not take the place of %s; the settings stay in memory",
                kSettingsTempFile, kSettingsFile);
        break;
    case SaveResult::ReadOnly:
        LogLine("settings not saved: %s is read-only; the settings stay in memory", kSettingsFile);
        break;
    case SaveResult::InPlaceFailed:
        LogLine("settings not saved: %s could not be written (%s) and neither could %s (%s); the settings "
                "stay in memory",
                kSettingsTempFile, ErrorText(newFileError), kSettingsFile, ErrorText(inPlaceError));
        break;
    case SaveResult::Replaced:
        break;
    }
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
    // A file that already holds the record, byte for byte, is not written again.
    if (g_fileWhole && std::memcmp(g_fileBytes, &SettingsRecord, sizeof SettingsRecord) == 0) {
        g_lastSaveFailed = false;
        return;
    }
    int newFileError = 0;
    int inPlaceError = 0;
    const SaveResult saved = SaveSettings(g_fileOverlong, newFileError, inPlaceError);
    LogSave(saved, newFileError, inPlaceError);
    g_lastSaveFailed = saved != SaveResult::Replaced && saved != SaveResult::WrittenInPlace;
}

} // namespace vt
