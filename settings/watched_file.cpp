// Reading a watched file when it may have changed, and saving it by the one save, with the log's
// words for both.
#include "settings/watched_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/log.h"
#include "platform/files.h"

namespace vt {

namespace {

// A file whose last write lies this near to the clock reading taken when the plug-in last read or
// wrote it, on either side, may change again without a sign: time stamps can be as coarse as two
// seconds (FAT), so a second edit within one step of the file system's clock, of the same size,
// leaves the attributes exactly as the first edit left them. The reading is the one taken at that
// read or write, not the clock now: after a pause in which no frame ran (a loading screen) the clock
// has moved on, but the edit may still be one the plug-in has not read.
constexpr int64_t kRecentWrite = 3 * 10'000'000; // 3 s in the 100 ns steps of a FILETIME

// The kinds of log line: each is logged the first time it happens in a session only, so a file that
// fails the same way every frame gives one line.
enum class Event : uint8_t { Unreadable, NoNewFile, ReplaceRefused, ReadOnly, NotSaved, NameTaken };

bool FirstTime(WatchedFile& file, Event e) {
    const uint8_t bit = static_cast<uint8_t>(1u << static_cast<unsigned>(e));
    if ((file.logged & bit) != 0) return false;
    file.logged = static_cast<uint8_t>(file.logged | bit);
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
void KeepStamp(WatchedFile& file, const WIN32_FILE_ATTRIBUTE_DATA& a, const FILETIME& reading, bool known) {
    file.stamp = a;
    file.stampKnown = true;
    file.recheck = Settled(a, reading) ? Recheck::Never : known ? Recheck::WhenSettled : Recheck::EveryFrame;
}

// A clock reading earlier than the last one makes the stamp unsettled once: the clock will pass the
// file's last write again, and an edit then may leave every attribute as it is.
void NoteClock(WatchedFile& file, const FILETIME& reading) {
    if (Steps(reading) < Steps(file.lastReading) && file.recheck == Recheck::Never)
        file.recheck = Recheck::WhenSettled;
    file.lastReading = reading;
}

bool MayHaveChanged(const WatchedFile& file, const FILETIME& reading) {
    if (!file.present || !file.stampKnown || !SameStamp(file.now, file.stamp)) return true;
    switch (file.recheck) {
    case Recheck::Never:
        return false;
    case Recheck::EveryFrame:
        return true;
    case Recheck::WhenSettled:
        return Settled(file.stamp, reading);
    }
    return true;
}

// The attribute query failed other than with "no such file": the file may well be there (the C
// runtime reports a share that does not answer as a missing file, which is why this is decided here
// and not from the open).
FileReadResult QueryFailed(WatchedFile& file, DWORD error) {
    char reason[80];
    std::snprintf(reason, sizeof reason, "the system could not say whether it is there: Windows error %lu",
                  static_cast<unsigned long>(error));
    return WatchedFileUnreadable(file, reason);
}

bool ReadOnlyNow(const WatchedFile& file) {
    return file.present && (file.now.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool LinkNow(const WatchedFile& file) {
    return file.present && (file.now.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Room for the name of a new file made for one of the plug-in's files (the longest name is
// "Vantorel.cfg"'s and "Vantorel.ini"'s, twelve characters).
constexpr size_t kNewFileNameSize = ReplacementNameSize(std::char_traits<char>::length("Vantorel.xxx"));

// Why no new file took the file's place, for the log.
void NotReplacedText(const WatchedFile& file, const SaveStepFailed& failed, const char* newFile, char* why,
                     size_t size) {
    switch (failed.step) {
    case SaveStep::MakeNewFile:
        if (failed.error == EEXIST)
            std::snprintf(why, size, "%s and every name up to %s are taken", file.tempName, newFile);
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

// Why nothing could be written into the file itself, for the log.
const char* NotWrittenText(const SaveStepFailed& failed) {
    if (failed.step == SaveStep::Link) return "it is a link, never written through";
    if (failed.step == SaveStep::OpenFile && failed.error == EEXIST)
        return "something that is not a file stands at its name";
    return ErrorText(failed.error);
}

// The log's words for what a save came to; each situation is said the first time only.
void LogSave(WatchedFile& file, const SaveAnswer& answer, const char* newFile) {
    if (answer.outcome == SaveOutcome::Locked) {
        if (FirstTime(file, Event::ReadOnly))
            LogLine(
                "settings not saved: %s is read-only, so it is left as it is; changes made in the settings "
                "window last until the game ends",
                file.name);
        return;
    }
    if (answer.notReplaced.step != SaveStep::MakeNewFile && std::strcmp(newFile, file.tempName) != 0 &&
        FirstTime(file, Event::NameTaken))
        LogLine("settings: something that the plug-in did not make stands at %s, so it is left as it is and "
                "the new settings file is made as %s",
                file.tempName, newFile);
    if (answer.outcome == SaveOutcome::Replaced) return;
    char why[160];
    NotReplacedText(file, answer.notReplaced, newFile, why, sizeof why);
    if (answer.outcome == SaveOutcome::WrittenInPlace) {
        if (answer.notReplaced.step == SaveStep::Replace && FirstTime(file, Event::ReplaceRefused))
            LogLine("settings: %s could not be replaced in one step (another program may have it open), so "
                    "the settings were written straight into it",
                    file.name);
        if (answer.notReplaced.step != SaveStep::Replace && FirstTime(file, Event::NoNewFile))
            LogLine("settings: %s, so the settings were written straight into %s", why, file.name);
        return;
    }
    if (FirstTime(file, Event::NotSaved))
        LogLine("settings not saved: %s could not be written (%s; %s); the settings in use are kept and "
                "saved as soon as the file can be written",
                file.name, NotWrittenText(answer.notWritten), why);
}

} // namespace

uint64_t LastClockReading(const WatchedFile& file) {
    return Steps(file.lastReading);
}

FileReadResult WatchedFileUnreadable(WatchedFile& file, const char* reason) {
    if (FirstTime(file, Event::Unreadable))
        LogLine("settings: %s could not be read (%s); %s, and the file is not written until it can be read",
                file.name, reason, file.whenUnreadable);
    return {FileRead::Unreadable, 0, false};
}

FileReadResult ReadWatchedFile(WatchedFile& file, uint8_t* buffer, size_t capacity) {
    file.present = GetFileAttributesExA(file.name, GetFileExInfoStandard, &file.now) != 0;
    const DWORD queryError = file.present ? 0 : GetLastError();
    // Taken after the query and before any read, so that an edit made after the read lies later
    // than the reading.
    FILETIME reading;
    GetSystemTimeAsFileTime(&reading);
    NoteClock(file, reading);
    if (!MayHaveChanged(file, reading)) return {};
    // Attributes as the plug-in's own failed write left them: what the file holds now is that write's.
    const bool ownWrite =
        file.ownWriteUnknown && file.present && file.stampKnown && SameStamp(file.now, file.stamp);
    file.ownWriteUnknown = false;
    file.stampKnown = false;
    if (!file.present) {
        if (queryError != ERROR_FILE_NOT_FOUND) return QueryFailed(file, queryError);
        return {FileRead::Missing, 0, false};
    }
    if ((file.now.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return WatchedFileUnreadable(file, "it is a folder");
    errno = 0;
    std::FILE* f = OpenFileToRead(file.name);
    if (f == nullptr)
        return WatchedFileUnreadable(file, IsNotAFileRefusal(errno) ? "it is not a file" : ErrorText(errno));
    errno = 0;
    const size_t got = std::fread(buffer, 1, capacity, f);
    const int error = std::ferror(f) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(f);
    if (error != 0) return WatchedFileUnreadable(file, ErrorText(error));
    // The attributes were asked before the read, so an edit made in between shows as a change.
    KeepStamp(file, file.now, reading, false);
    return {FileRead::Bytes, got, ownWrite};
}

SaveOutcome SaveWatchedFile(WatchedFile& file, const void* bytes, size_t size) {
    char newFile[kNewFileNameSize] = "";
    const SaveAnswer answer = SaveFile(file.name, bytes, size, FileAsFound{ReadOnlyNow(file), LinkNow(file)},
                                       newFile, sizeof newFile);
    LogSave(file, answer, newFile);
    // What a write into the file that failed once the file was open left in it is the plug-in's own
    // doing, which the next read must not take for another program's edit.
    if (answer.leftUnknown) file.ownWriteUnknown = true;
    if (answer.outcome == SaveOutcome::Locked) return answer.outcome;
    // After every attempt, failed ones too, the file's attributes are the plug-in's own: only a later
    // change by another program is read as an edit. After a save the file holds the bytes, so it is
    // read again only once its stamp has settled, or at once when the attributes change.
    FILETIME reading;
    GetSystemTimeAsFileTime(&reading);
    NoteClock(file, reading);
    WIN32_FILE_ATTRIBUTE_DATA after;
    if (GetFileAttributesExA(file.name, GetFileExInfoStandard, &after) != 0)
        KeepStamp(file, after, reading, answer.outcome != SaveOutcome::Failed);
    else
        file.stampKnown = false;
    return answer.outcome;
}

} // namespace vt
