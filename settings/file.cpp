// The settings file's input and output: the record's 884 bytes, read and saved by the rules of a
// watched file (watched_file.h).
#include "settings/file.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "settings/defaults.h"
#include "settings/record.h"
#include "settings/watched_file.h"

namespace vt {

namespace {

constexpr size_t kRecordSize = sizeof(SettingsRecordBlock);
constexpr const SettingsRecordBlock& kDefaults = kSettingsDefaults;

// What the file held when the plug-in last read or wrote it.
enum class Known : uint8_t {
    Nothing, // not read yet
    Missing, // there was no file
    Bytes,   // SettingsFileStateBlock::bytes
};

struct SettingsFileStateBlock {
    Known known;
    // With Known::Bytes: how many bytes the read got (up to a record and one byte more, to tell a
    // whole file from an over-long one) and the first of them, up to a record's worth.
    size_t length;
    uint8_t bytes[kRecordSize];
};
SettingsFileStateBlock g_file;

WatchedFile g_watch{kSettingsFileName, kSettingsTempFileName, "the settings in use are kept"};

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

// No file means the defaults, unless there was none the last time either: a save has then failed to
// make one since, and the record holds what was changed meanwhile.
void TakeMissing() {
    if (g_file.known != Known::Missing) SetDefaults();
    g_file.known = Known::Missing;
}

// The file's bytes as what it holds from now on, without taking them into the record.
void KeepBytes(const uint8_t* block, size_t got) {
    std::memcpy(g_file.bytes, block, got < kRecordSize ? got : kRecordSize);
    g_file.known = Known::Bytes;
    g_file.length = got;
}

// The file's bytes as read. A file that holds exactly what it held when the plug-in last read or wrote
// it leaves the record as it is: the record may hold a change that no save could store yet, which the
// file's old contents must not undo. Otherwise a short file replaces only the bytes it holds, and
// bytes past the record are not used.
void TakeBytes(const uint8_t* block, size_t got) {
    const size_t used = got < kRecordSize ? got : kRecordSize;
    if (g_file.known == Known::Bytes && got == g_file.length && std::memcmp(block, g_file.bytes, used) == 0)
        return;
    std::memcpy(&SettingsRecord, block, used);
    KeepBytes(block, got);
    ReplaceNonFinite();
}

bool FileHoldsRecord() {
    return g_file.known == Known::Bytes && g_file.length == kRecordSize &&
           std::memcmp(g_file.bytes, &SettingsRecord, kRecordSize) == 0;
}

} // namespace

// The record holds the defaults from load on, so that a short file read in the first frame fills
// only its own bytes and the rest are usable values.
SettingsRecordBlock SettingsRecord = kDefaults;

bool ReadSettingsFile() {
    uint8_t block[kRecordSize + 1];
    const FileReadResult read = ReadWatchedFile(g_watch, block, sizeof block);
    switch (read.what) {
    case FileRead::Unchanged:
        return true;
    case FileRead::Missing:
        TakeMissing();
        return true;
    case FileRead::Unreadable:
        return false;
    case FileRead::Bytes:
        if (read.ownWrite)
            KeepBytes(block, read.got);
        else
            TakeBytes(block, read.got);
        return true;
    }
    return true;
}

uint64_t SettingsFileClock() {
    return LastClockReading(g_watch);
}

void WriteSettingsFile() {
    if (FileHoldsRecord()) return;
    const SaveOutcome saved = SaveWatchedFile(g_watch, &SettingsRecord, kRecordSize);
    if (saved == SaveOutcome::Replaced || saved == SaveOutcome::WrittenInPlace)
        KeepBytes(reinterpret_cast<const uint8_t*>(&SettingsRecord), kRecordSize);
}

} // namespace vt
