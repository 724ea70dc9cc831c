#include "kit/copies.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/host_address.h"
#include "kit/log.h"
#include "kit/other_plugins.h"
#include "kit/readable.h"
#include "platform/winapi.h"

namespace vt {

namespace {

// A file as the log names it, at most this many characters: two of them and the rest of the line fit
// in one log line.
constexpr size_t kShownLength = 88;
using ShownFile = char[kShownLength + 1];

// A file as a player finds it (FileFromGame), whole.
using FileName = char[kModulePathLength];

// What the running copy keeps for later copies. The identity tells the record from any other memory a
// mark could come to name; a later copy writes its own file's name into idleCopy. A copy only takes a
// record with its own identity, so a change of this layout goes with a new identity. The record holds
// the identity only from when its copy takes the mark: a copy that recognised no edition, loaded where
// an unloaded copy's mark still points, is not taken for a running one.
struct RunningCopy {
    char identity[32];
    FileName idleCopy;
};
constexpr char kIdentity[sizeof RunningCopy{}.identity] = "Vantorel's running copy, v2";

RunningCopy g_thisCopy = {};

using MarkName = char[40];
using MarkValue = char[16];

void NameOfMark(MarkName& name) {
    std::snprintf(name, sizeof name, "VANTOREL_RUNNING_COPY_%lu",
                  static_cast<unsigned long>(GetCurrentProcessId()));
}

uint32_t ThisCopy() {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&g_thisCopy));
}

// The running copy's record the mark names; null when there is no mark, when it names memory of no
// module or of this copy's own module (a copy loaded and unloaded before, in whose place this one was
// loaded), or memory that does not hold such a record. A copy writes its name into the record, so
// memory that cannot be written is no running copy's either, whatever it holds (the identity's bytes
// in a read-only page of another module).
RunningCopy* RecordOfMark() {
    MarkName name;
    NameOfMark(name);
    MarkValue value;
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value) return nullptr;
    char* end = nullptr;
    const unsigned long address = std::strtoul(value, &end, 16);
    if (end == value || *end != '\0' || address == 0) return nullptr;
    const uint32_t module = ModuleOf(static_cast<uint32_t>(address));
    if (module == 0 || module == ModuleOf(ThisCopy())) return nullptr;
    RunningCopy found;
    if (!ReadIfReadable(static_cast<uint32_t>(address), &found, sizeof found) ||
        std::memcmp(found.identity, kIdentity, sizeof found.identity) != 0 ||
        !Writable(static_cast<uint32_t>(address), sizeof found))
        return nullptr;
    return reinterpret_cast<RunningCopy*>(static_cast<uintptr_t>(address));
}

// The length of the folder part of `path`, up to and with its last separator.
size_t FolderLength(const char* path) {
    size_t folder = 0;
    for (size_t i = 0; path[i] != '\0'; ++i)
        if (path[i] == '\\' || path[i] == '/') folder = i + 1;
    return folder;
}

// The file of the copy whose record is at `record`, as a player finds it: its path from the game's
// folder (the game executable's folder, where plug-in loaders look, in it and in its subfolders) when
// it lies there, else its whole path. Windows paths do not tell upper from lower case, so neither does
// the comparison with the game's folder.
void FileFromGame(uint32_t record, FileName& name) {
    char path[kModulePathLength], game[kModulePathLength];
    if (!ModulePathOf(record, path)) {
        std::snprintf(name, sizeof name, "(a file whose path is too long)");
        return;
    }
    const char* from = path;
    if (ModulePathOf(HostModuleBase(), game)) {
        const size_t folder = FolderLength(game);
        size_t same = 0;
        while (same < folder && SameInPaths(path[same], game[same]))
            ++same;
        if (folder > 0 && same == folder) from = path + folder;
    }
    std::snprintf(name, sizeof name, "%s", from);
}

// The file as the log names it: FileFromGame, a longer one than kShownLength keeping its end, after
// "...".
void ShowFile(const FileName& name, ShownFile& shown) {
    const size_t length = std::strlen(name);
    if (length <= kShownLength) {
        std::memcpy(shown, name, length + 1);
        return;
    }
    constexpr size_t kKept = kShownLength - 3;
    std::memcpy(shown, "...", 3);
    std::memcpy(shown + 3, name + length - kKept, kKept + 1);
}

} // namespace

bool AnotherCopyRuns() {
    RunningCopy* record = RecordOfMark();
    if (record == nullptr) return false;
    FileName runningFile, thisFile;
    FileFromGame(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record)), runningFile);
    FileFromGame(ThisCopy(), thisFile);
    std::memcpy(record->idleCopy, thisFile, sizeof thisFile);
    ShownFile runningShown, thisShown;
    ShowFile(runningFile, runningShown);
    ShowFile(thisFile, thisShown);
    LogLine("Vantorel is loaded twice: %s runs and %s does nothing; remove one of the two files",
            runningShown, thisShown);
    return true;
}

// Should the environment refuse the variable (it takes memory), a later copy would install as well;
// there is nothing better to do about it at load.
void MarkThisCopyRunning() {
    std::memcpy(g_thisCopy.identity, kIdentity, sizeof kIdentity);
    MarkName name;
    NameOfMark(name);
    MarkValue value;
    std::snprintf(value, sizeof value, "%08lX", static_cast<unsigned long>(ThisCopy()));
    SetEnvironmentVariableA(name, value);
}

const char* IdleCopyName() {
    return g_thisCopy.idleCopy[0] != '\0' ? g_thisCopy.idleCopy : nullptr;
}

bool SameInPaths(char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

const char* RunningCopyName() {
    static FileName name;
    FileFromGame(ThisCopy(), name);
    return name;
}

} // namespace vt
