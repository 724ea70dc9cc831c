// The settings file's input and output. Under a Windows loader every open of a file is a round trip
// to the system (under Wine to its server, hundreds of microseconds, and on Windows past every file
// system filter), while asking for a file's attributes opens nothing; so a frame in which nothing
// changed asks only for the attributes, and reads or writes nothing.
#include "settings/file.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kit/log.h"
#include "platform/files.h"
#include "platform/winapi.h"
#include "settings/fields.h"
#include "settings/record.h"

namespace vt {

namespace {

constexpr size_t kRecordSize = sizeof(SettingsRecordBlock);
constexpr const SettingsRecordBlock& kDefaults = kSettingsDefaults;

// A file written this recently is read whatever its attributes say: time stamps can be as coarse as
// two seconds (FAT), so a second edit within one step of the file system's clock, of the same size,
// leaves the attributes exactly as the first edit left them.
constexpr int64_t kRecentWrite = 3 * 10'000'000; // 3 s in the 100 ns steps of a FILETIME

// What the file held when the plug-in last read or wrote it.
enum class Known : uint8_t {
    Nothing, // not read yet
    Missing, // there was no file
    Bytes,   // SettingsFileStateBlock::bytes
};

// The kinds of log line: each is logged the first time it happens in a session only, so a file that
// fails the same way every frame gives one line.
enum class Event : uint8_t { Unreadable, NoNewFile, ReplaceRefused, ReadOnly, NotSaved };

struct SettingsFileStateBlock {
    // This frame's answer of GetFileAttributesExA; `present` is false when the query failed.
    bool present;
    WIN32_FILE_ATTRIBUTE_DATA now;
    // The answer after the plug-in's last read or write of the file. `stampKnown` is false when the
    // next frame must read the file whatever the answer (never read, unreadable, or not queried).
    bool stampKnown;
    WIN32_FILE_ATTRIBUTE_DATA stamp;
    Known known;
    // With Known::Bytes: how many bytes the read got (up to a record and one byte more, to tell a
    // whole file from an over-long one) and the first of them, up to a record's worth.
    size_t length;
    uint8_t bytes[kRecordSize];
    uint8_t logged; // bits of Event
};
SettingsFileStateBlock g_file;

bool FirstTime(Event e) {
    const uint8_t bit = static_cast<uint8_t>(1u << static_cast<unsigned>(e));
    if ((g_file.logged & bit) != 0) return false;
    g_file.logged = static_cast<uint8_t>(g_file.logged | bit);
    return true;
}

// The system's text for a C library error; "unknown error" when the step set none.
const char* ErrorText(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

uint64_t Steps(const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Everything that tells one state of the file from another without reading it; not the last access,
// which a read changes.
bool SameStamp(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b) {
    return a.dwFileAttributes == b.dwFileAttributes && Steps(a.ftCreationTime) == Steps(b.ftCreationTime) &&
           Steps(a.ftLastWriteTime) == Steps(b.ftLastWriteTime) && a.nFileSizeHigh == b.nFileSizeHigh &&
           a.nFileSizeLow == b.nFileSizeLow;
}

// A last write stamped later than the clock (a clock put back, another machine's time) counts as
// recent too.
bool WrittenRecently(const WIN32_FILE_ATTRIBUTE_DATA& a) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return static_cast<int64_t>(Steps(now) - Steps(a.ftLastWriteTime)) < kRecentWrite;
}

bool MayHaveChanged() {
    return !g_file.present || !g_file.stampKnown || !SameStamp(g_file.now, g_file.stamp) ||
           WrittenRecently(g_file.now);
}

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

// The file's bytes as read. A file that holds exactly what it held when the plug-in last read or wrote
// it leaves the record as it is: the record may hold a change that no save could store yet, which the
// file's old contents must not undo. Otherwise a short file replaces only the bytes it holds, and
// bytes past the record are not used.
void TakeBytes(const uint8_t* block, size_t got) {
    const size_t used = got < kRecordSize ? got : kRecordSize;
    if (g_file.known == Known::Bytes && got == g_file.length && std::memcmp(block, g_file.bytes, used) == 0)
        return;
    std::memcpy(&SettingsRecord, block, used);
    std::memcpy(g_file.bytes, block, used);
    g_file.known = Known::Bytes;
    g_file.length = got;
    ReplaceNonFinite();
}

// The file is there and cannot be read (no access, held by another program, a folder, a read error):
// its contents are unknown, so neither the defaults nor a write; it is tried again next frame.
bool Unreadable(const char* reason) {
    if (FirstTime(Event::Unreadable))
        LogLine(
            "settings: %s is there but could not be read (%s); the settings in use are kept, and the file "
            "is not written until it can be read",
            kSettingsFileName, reason);
    return false;
}

bool ReadOnlyNow() {
    return g_file.present && (g_file.now.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool OverlongNow() {
    return g_file.present && (g_file.now.nFileSizeHigh != 0 || g_file.now.nFileSizeLow > kRecordSize);
}

// Writes the record as the whole of `f`, a file this call made at `path`, and closes it; a file left
// not whole is removed. On failure `error` is the C library's error of the step that failed.
bool WriteWholeNewFile(std::FILE* f, const char* path, int& error) {
    if (f == nullptr) {
        error = errno;
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(&SettingsRecord, 1, kRecordSize, f) == kRecordSize;
    error = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    if (written) error = errno;
    std::remove(path);
    return false;
}

// The record written over the settings file itself, in one write of the whole record. A file that is
// at most a record long is written from its start without being cut first, so it never passes
// through an empty state; an over-long one has to be cut to the record's length and is rewritten.
bool WriteInPlace(int& error) {
    std::FILE* f = OverlongNow() ? nullptr : std::fopen(kSettingsFileName, "r+b");
    if (f == nullptr) {
        errno = 0;
        f = std::fopen(kSettingsFileName, "wb");
    }
    if (f == nullptr) {
        error = errno;
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(&SettingsRecord, 1, kRecordSize, f) == kRecordSize;
    error = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && !closed) error = errno;
    return written && closed;
}

// A new file put in the settings file's place in one step, so that the settings file is at every
// moment the previous record or the new one. When no new file can be made, or it may not take the
// settings file's place (another program has the file open), the record goes over the settings file
// directly rather than not at all. A read-only settings file is the player's lock on the settings: it
// is never written, replaced or made writable, and no new file is made for it. True when the record
// reached the file.
bool Save() {
    if (ReadOnlyNow()) {
        if (FirstTime(Event::ReadOnly))
            LogLine(
                "settings not saved: %s is read-only, so it is left as it is; changes made in the settings "
                "window last until the game ends",
                kSettingsFileName);
        return false;
    }
    int newFileError = 0;
    bool refused = false;
    if (WriteWholeNewFile(OpenNewFile(kSettingsTempFileName), kSettingsTempFileName, newFileError)) {
        if (MoveFileExA(kSettingsTempFileName, kSettingsFileName, MOVEFILE_REPLACE_EXISTING) != 0)
            return true;
        std::remove(kSettingsTempFileName);
        refused = true;
    }
    int inPlaceError = 0;
    if (WriteInPlace(inPlaceError)) {
        if (refused && FirstTime(Event::ReplaceRefused))
            LogLine("settings: %s could not be replaced in one step (another program may have it open), so "
                    "the settings were written straight into it",
                    kSettingsFileName);
        if (!refused && FirstTime(Event::NoNewFile))
            LogLine("settings: %s could not be made (%s), so the settings were written straight into %s",
                    kSettingsTempFileName, ErrorText(newFileError), kSettingsFileName);
        return true;
    }
    if (FirstTime(Event::NotSaved))
        LogLine("settings not saved: %s could not be written (%s; %s %s); the settings in use are kept and "
                "saved as soon as the file can be written",
                kSettingsFileName, ErrorText(inPlaceError), kSettingsTempFileName,
                refused ? "could not take its place" : ErrorText(newFileError));
    return false;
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
    g_file.present = GetFileAttributesExA(kSettingsFileName, GetFileExInfoStandard, &g_file.now) != 0;
    if (!MayHaveChanged()) return true;
    g_file.stampKnown = false;
    if (g_file.present && (g_file.now.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Unreadable("it is a folder");
    errno = 0;
    std::FILE* f = std::fopen(kSettingsFileName, "rb");
    if (f == nullptr) {
        const int error = errno;
        if (error != ENOENT) return Unreadable(ErrorText(error));
        TakeMissing();
        return true;
    }
    uint8_t block[kRecordSize + 1];
    errno = 0;
    const size_t got = std::fread(block, 1, sizeof block, f);
    const int error = std::ferror(f) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(f);
    if (error != 0) return Unreadable(ErrorText(error));
    TakeBytes(block, got);
    // The attributes were asked before the read, so an edit made in between shows as a change.
    g_file.stamp = g_file.now;
    g_file.stampKnown = g_file.present;
    return true;
}

void WriteSettingsFile() {
    if (FileHoldsRecord() || !Save()) return;
    std::memcpy(g_file.bytes, &SettingsRecord, kRecordSize);
    g_file.length = kRecordSize;
    g_file.known = Known::Bytes;
    g_file.stampKnown = GetFileAttributesExA(kSettingsFileName, GetFileExInfoStandard, &g_file.stamp) != 0;
}

} // namespace vt
