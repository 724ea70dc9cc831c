// The settings file's input and output. Under a Windows loader every open of a file is a round trip
// to the system (under Wine to its server, hundreds of microseconds, and on Windows past every file
// system filter), while asking for a file's attributes opens nothing; so a frame in which nothing
// changed asks only for the attributes and the clock, and reads or writes nothing.
#include "settings/file.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/log.h"
#include "platform/files.h"
#include "platform/save.h"
#include "platform/winapi.h"
#include "settings/defaults.h"
#include "settings/record.h"

namespace vt {

namespace {

constexpr size_t kRecordSize = sizeof(SettingsRecordBlock);
constexpr const SettingsRecordBlock& kDefaults = kSettingsDefaults;

// A file whose last write lies this near to the clock reading taken when the plug-in last read or
// wrote it, on either side, may change again without a sign: time stamps can be as coarse as two
// seconds (FAT), so a second edit within one step of the file system's clock, of the same size,
// leaves the attributes exactly as the first edit left them. The reading is the one taken at that
// read or write, not the clock now: after a pause in which no frame ran (a loading screen) the clock
// has moved on, but the edit may still be one the plug-in has not read.
constexpr int64_t kRecentWrite = 3 * 10'000'000; // 3 s in the 100 ns steps of a FILETIME

// When the file is read again while its attributes stay as they were.
enum class Recheck : uint8_t {
    // Its last write lay kRecentWrite or more from the clock reading taken with the attributes: only
    // a change of them is read.
    Never,
    // A file another program wrote near the clock: read in every frame until a read finds it settled,
    // so that a second edit within the same tick is in use in the next frame.
    EveryFrame,
    // What the file holds is known (the plug-in's own write, or the clock went back since it was
    // read): read once, as soon as the clock lies kRecentWrite from its last write, for an edit by
    // another program within the same tick. Reading it in every frame until then would only read
    // back what the plug-in wrote.
    WhenSettled,
};

// What the file held when the plug-in last read or wrote it.
enum class Known : uint8_t {
    Nothing, // not read yet
    Missing, // there was no file
    Bytes,   // SettingsFileStateBlock::bytes
};

// The kinds of log line: each is logged the first time it happens in a session only, so a file that
// fails the same way every frame gives one line.
enum class Event : uint8_t { Unreadable, NoNewFile, ReplaceRefused, ReadOnly, NotSaved, NameTaken };

struct SettingsFileStateBlock {
    // This frame's answer of GetFileAttributesExA; `present` is false when the query failed.
    bool present;
    WIN32_FILE_ATTRIBUTE_DATA now;
    // The answer after the plug-in's last read or write of the file. `stampKnown` is false when the
    // next frame must read the file whatever the answer (never read, unreadable, or not queried).
    bool stampKnown;
    Recheck recheck;
    WIN32_FILE_ATTRIBUTE_DATA stamp;
    // The latest clock reading, taken in every frame: one earlier than it means the clock went back
    // (a time sync), after which an edit may get the very stamp the file has now.
    FILETIME lastReading;
    // Set when a write into the settings file itself failed after the file was opened: what the file
    // holds is the plug-in's own doing, but not known (a part of the record over the old bytes).
    bool ownWriteUnknown;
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

bool Settled(const WIN32_FILE_ATTRIBUTE_DATA& a, const FILETIME& reading) {
    const int64_t apart = static_cast<int64_t>(Steps(reading) - Steps(a.ftLastWriteTime));
    return apart >= kRecentWrite || apart <= -kRecentWrite;
}

// The attributes `a` as those of the file as the plug-in last read or wrote it, with the clock
// reading taken then; `known` when the file holds what the plug-in knows it holds (its own write).
void KeepStamp(const WIN32_FILE_ATTRIBUTE_DATA& a, const FILETIME& reading, bool known) {
    g_file.stamp = a;
    g_file.stampKnown = true;
    g_file.recheck = Settled(a, reading) ? Recheck::Never
                     : known             ? Recheck::WhenSettled
                                         : Recheck::EveryFrame;
}

// A clock reading earlier than the last one makes the stamp unsettled once: the clock will pass the
// file's last write again, and an edit then may leave every attribute as it is.
void NoteClock(const FILETIME& reading) {
    if (Steps(reading) < Steps(g_file.lastReading) && g_file.recheck == Recheck::Never)
        g_file.recheck = Recheck::WhenSettled;
    g_file.lastReading = reading;
}

bool MayHaveChanged(const FILETIME& reading) {
    if (!g_file.present || !g_file.stampKnown || !SameStamp(g_file.now, g_file.stamp)) return true;
    switch (g_file.recheck) {
    case Recheck::Never:
        return false;
    case Recheck::EveryFrame:
        return true;
    case Recheck::WhenSettled:
        return Settled(g_file.stamp, reading);
    }
    return true;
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

// The file cannot be read (no access, held by another program, a folder, a read error, a share that
// does not answer): its contents are unknown, so neither the defaults nor a write; it is tried again
// next frame.
bool Unreadable(const char* reason) {
    if (FirstTime(Event::Unreadable))
        LogLine("settings: %s could not be read (%s); the settings in use are kept, and the file is not "
                "written until it can be read",
                kSettingsFileName, reason);
    return false;
}

// The attribute query failed other than with "no such file": the file may well be there (the C
// runtime reports a share that does not answer as a missing file, which is why this is decided here
// and not from the open).
bool QueryFailed(DWORD error) {
    char reason[80];
    std::snprintf(reason, sizeof reason, "the system could not say whether it is there: Windows error %lu",
                  static_cast<unsigned long>(error));
    return Unreadable(reason);
}

bool ReadOnlyNow() {
    return g_file.present && (g_file.now.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool LinkNow() {
    return g_file.present && (g_file.now.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

constexpr size_t kNewFileNameSize = ReplacementNameSize(std::char_traits<char>::length(kSettingsFileName));

// Why no new file took the settings file's place, for the log.
void NotReplacedText(const SaveStepFailed& failed, const char* newFile, char* why, size_t size) {
    switch (failed.step) {
    case SaveStep::MakeNewFile:
        if (failed.error == EEXIST)
            std::snprintf(why, size, "%s and every name up to %s are taken", kSettingsTempFileName, newFile);
        else
            std::snprintf(why, size, "%s could not be made (%s)", newFile, ErrorText(failed.error));
        return;
    case SaveStep::WriteNewFile:
        std::snprintf(why, size, "%s could not be written (%s)", newFile, ErrorText(failed.error));
        return;
    default:
        std::snprintf(why, size, "%s could not take its place", newFile);
        return;
    }
}

// Why nothing could be written into the settings file itself, for the log.
const char* NotWrittenText(const SaveStepFailed& failed) {
    if (failed.step == SaveStep::Link) return "it is a link, never written through";
    if (failed.step == SaveStep::OpenFile && failed.error == EEXIST)
        return "something that is not a file stands at its name";
    return ErrorText(failed.error);
}

// The log's words for what a save came to; each situation is said the first time only.
void LogSave(const SaveAnswer& answer, const char* newFile) {
    if (answer.outcome == SaveOutcome::Locked) {
        if (FirstTime(Event::ReadOnly))
            LogLine(
                "settings not saved: %s is read-only, so it is left as it is; changes made in the settings "
                "window last until the game ends",
                kSettingsFileName);
        return;
    }
    if (answer.notReplaced.step != SaveStep::MakeNewFile &&
        std::strcmp(newFile, kSettingsTempFileName) != 0 && FirstTime(Event::NameTaken))
        LogLine("settings: something that the plug-in did not make stands at %s, so it is left as it is and "
                "the new settings file is made as %s",
                kSettingsTempFileName, newFile);
    if (answer.outcome == SaveOutcome::Replaced) return;
    char why[160];
    NotReplacedText(answer.notReplaced, newFile, why, sizeof why);
    if (answer.outcome == SaveOutcome::WrittenInPlace) {
        if (answer.notReplaced.step == SaveStep::Replace && FirstTime(Event::ReplaceRefused))
            LogLine("settings: %s could not be replaced in one step (another program may have it open), so "
                    "the settings were written straight into it",
                    kSettingsFileName);
        if (answer.notReplaced.step != SaveStep::Replace && FirstTime(Event::NoNewFile))
            LogLine("settings: %s, so the settings were written straight into %s", why, kSettingsFileName);
        return;
    }
    if (FirstTime(Event::NotSaved))
        LogLine("settings not saved: %s could not be written (%s; %s); the settings in use are kept and "
                "saved as soon as the file can be written",
                kSettingsFileName, NotWrittenText(answer.notWritten), why);
}

// Saves the record by the one save of the settings file (platform/save.h): a read-only settings file
// is the player's lock; otherwise a new file takes its place in one step, or else the record goes
// over it directly rather than not at all.
SaveOutcome Save() {
    char newFile[kNewFileNameSize] = "";
    const SaveAnswer answer = SaveFile(kSettingsFileName, &SettingsRecord, kRecordSize,
                                       FileAsFound{ReadOnlyNow(), LinkNow()}, newFile, sizeof newFile);
    LogSave(answer, newFile);
    // What a write into the settings file that failed once the file was open left in it is the
    // plug-in's own doing (a part of the record over the old bytes), which the next read must not
    // take for another program's edit.
    if (answer.leftUnknown) g_file.ownWriteUnknown = true;
    return answer.outcome;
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
    const DWORD queryError = g_file.present ? 0 : GetLastError();
    // Taken after the query and before any read, so that an edit made after the read lies later
    // than the reading.
    FILETIME reading;
    GetSystemTimeAsFileTime(&reading);
    NoteClock(reading);
    if (!MayHaveChanged(reading)) return true;
    // Attributes as the plug-in's own failed write left them: what the file holds now is that write's.
    const bool ownWrite =
        g_file.ownWriteUnknown && g_file.present && g_file.stampKnown && SameStamp(g_file.now, g_file.stamp);
    g_file.ownWriteUnknown = false;
    g_file.stampKnown = false;
    if (!g_file.present) {
        if (queryError != ERROR_FILE_NOT_FOUND) return QueryFailed(queryError);
        TakeMissing();
        return true;
    }
    if ((g_file.now.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Unreadable("it is a folder");
    errno = 0;
    std::FILE* f = OpenFileToRead(kSettingsFileName);
    if (f == nullptr) return Unreadable(IsNotAFileRefusal(errno) ? "it is not a file" : ErrorText(errno));
    uint8_t block[kRecordSize + 1];
    errno = 0;
    const size_t got = std::fread(block, 1, sizeof block, f);
    const int error = std::ferror(f) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(f);
    if (error != 0) return Unreadable(ErrorText(error));
    if (ownWrite)
        KeepBytes(block, got);
    else
        TakeBytes(block, got);
    // The attributes were asked before the read, so an edit made in between shows as a change.
    KeepStamp(g_file.now, reading, false);
    return true;
}

void WriteSettingsFile() {
    if (FileHoldsRecord()) return;
    const SaveOutcome saved = Save();
    if (saved == SaveOutcome::Locked) return;
    const bool done = saved != SaveOutcome::Failed;
    if (done) KeepBytes(reinterpret_cast<const uint8_t*>(&SettingsRecord), kRecordSize);
    // After every attempt, failed ones too, the file's attributes are the plug-in's own: only a later
    // change by another program is read as an edit. After a save the file holds the record, so it is
    // read again only once its stamp has settled, or at once when the attributes change.
    FILETIME reading;
    GetSystemTimeAsFileTime(&reading);
    NoteClock(reading);
    WIN32_FILE_ATTRIBUTE_DATA after;
    if (GetFileAttributesExA(kSettingsFileName, GetFileExInfoStandard, &after) != 0)
        KeepStamp(after, reading, done);
    else
        g_file.stampKnown = false;
}

} // namespace vt
