// The settings beyond the record: "Vantorel.ini" read into IniSettings and the window's changes saved
// back into the player's own text.
#include "settings/ini_file.h"

#include <cstdint>
#include <cstring>

#include "kit/log.h"
#include "settings/ini_text.h"
#include "settings/ini_values.h"
#include "settings/watched_file.h"

namespace vt {

IniSettingsBlock IniSettings = kIniDefaults;

namespace {

// Room for the lines a save adds to a file of the largest size that is read: one per key.
constexpr size_t kAddedLines = 64 * kIniKeyCount;
// How many different unused lines the log names in a session.
constexpr int kLoggedLines = 64;

enum class Known : uint8_t {
    Nothing,    // not read yet
    Missing,    // there was no file: its values are the defaults
    Text,       // IniFileStateBlock::text
    NotWritten, // unreadable or too long: what it holds is not known, or too much to rewrite
};

struct IniFileStateBlock {
    // What a quiet frame reads, together: when the file was last looked at (ReadIniFile's clock) and
    // whether it was in this frame; whether a change of the values waits to be saved, and whether its
    // save cannot go through until the file changes (the file is read-only, or the text would grow
    // too long).
    bool looked;
    bool lookedThisFrame;
    bool savePending;
    bool saveBlocked;
    uint64_t lookedAt;
    Known known;
    IniSettingsBlock values; // what the text (or a missing file) gives
    size_t length;
    char text[kIniLargestFile];
    uint32_t loggedLines[kLoggedLines];
    int loggedCount;
    bool tooLongLogged;
};
IniFileStateBlock g_ini;
// The read and the rewrite of a frame (not on the host's stack).
uint8_t g_readBuffer[kIniLargestFile + 1];
char g_writeBuffer[kIniLargestFile + kAddedLines];

WatchedFile g_watch{kIniFileName, kIniTempFileName, "its values are at their defaults"};

uint32_t Hash(uint32_t h, const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

// Each line not used is logged once in a session: re-reading the file after an edit elsewhere in it
// names only what is new.
void LogProblem(const IniProblem& p, void*) {
    uint32_t h = Hash(2166136261u, &p.line, sizeof p.line);
    h = Hash(h, &p.kind, sizeof p.kind);
    h = Hash(h, p.text, p.textLength);
    for (int i = 0; i < g_ini.loggedCount; ++i)
        if (g_ini.loggedLines[i] == h) return;
    if (g_ini.loggedCount == kLoggedLines) return;
    g_ini.loggedLines[g_ini.loggedCount++] = h;
    char text[200];
    IniProblemText(p, text, sizeof text);
    LogLine("settings: %s %s%s", kIniFileName, text,
            g_ini.loggedCount == kLoggedLines ? " (further such lines are not logged)" : "");
}

void KeepText(const char* text, size_t length, const IniSettingsBlock& values) {
    std::memcpy(g_ini.text, text, length);
    g_ini.length = length;
    g_ini.values = values;
    g_ini.known = Known::Text;
}

void TakeBytes(const FileReadResult& read) {
    const char* text = reinterpret_cast<const char*>(g_readBuffer);
    if (read.got > kIniLargestFile) {
        if (!g_ini.tooLongLogged)
            LogLine("settings: %s is longer than %u bytes, so it is not read; its values are at their "
                    "defaults, and it is not written",
                    kIniFileName, kIniLargestFile);
        g_ini.tooLongLogged = true;
        g_ini.known = Known::NotWritten;
        IniSettings = kIniDefaults;
        return;
    }
    // What the plug-in's own write left: known, and not another program's edit.
    if (read.ownWrite) {
        KeepText(text, read.got, ReadIniText(text, read.got, nullptr, nullptr));
        return;
    }
    // The same text as the plug-in last read or wrote: a change not saved yet stays.
    if (g_ini.known == Known::Text && read.got == g_ini.length &&
        std::memcmp(text, g_ini.text, read.got) == 0)
        return;
    const IniSettingsBlock values = ReadIniText(text, read.got, LogProblem, nullptr);
    KeepText(text, read.got, values);
    IniSettings = values;
}

// A change of the values that the file does not hold yet, and could.
bool SavePending() {
    return (g_ini.known == Known::Text || g_ini.known == Known::Missing) &&
           std::memcmp(&IniSettings, &g_ini.values, sizeof IniSettings) != 0;
}

// A change waiting to be saved is tried in every frame, as the settings file's is, but one whose save
// cannot go through until the file changes only when the file is looked at anyway. A clock that went
// back makes the difference wrap round, past the interval.
bool LookDue(uint64_t clock, bool windowOpen) {
    return !g_ini.looked || windowOpen || clock - g_ini.lookedAt >= kIniLookEvery ||
           (g_ini.savePending && !g_ini.saveBlocked);
}

} // namespace

void ReadIniFile(uint64_t clock, bool windowOpen) {
    g_ini.lookedThisFrame = LookDue(clock, windowOpen);
    if (!g_ini.lookedThisFrame) return;
    g_ini.looked = true;
    g_ini.lookedAt = clock;
    const FileReadResult read = ReadWatchedFile(g_watch, g_readBuffer, sizeof g_readBuffer);
    switch (read.what) {
    case FileRead::Unchanged:
        return;
    case FileRead::Missing:
        // No file the last time either: a save has failed to make one since, and the values hold
        // what was changed meanwhile.
        if (g_ini.known != Known::Missing) IniSettings = kIniDefaults;
        g_ini.known = Known::Missing;
        g_ini.length = 0;
        g_ini.values = kIniDefaults;
        return;
    case FileRead::Unreadable:
        g_ini.known = Known::NotWritten;
        IniSettings = kIniDefaults;
        return;
    case FileRead::Bytes:
        TakeBytes(read);
        return;
    }
}

void WriteIniFile(bool windowDrawn) {
    // Only the window changes the values; a change it made is looked for until a save takes it.
    if (!windowDrawn && !g_ini.savePending) return;
    g_ini.savePending = SavePending();
    // A change made in a frame that did not look at the file (the window's first frame) waits for
    // the next, which does: a save goes over the file only as it was found in its own frame.
    if (!g_ini.savePending || !g_ini.lookedThisFrame) return;
    const size_t length = WriteIniText(g_ini.text, g_ini.length, IniSettings, g_writeBuffer, kIniLargestFile);
    g_ini.saveBlocked = length == 0;
    if (length == 0) {
        if (!g_ini.tooLongLogged)
            LogLine("settings not saved: %s would grow past %u bytes; the values in use are kept",
                    kIniFileName, kIniLargestFile);
        g_ini.tooLongLogged = true;
        return;
    }
    const SaveOutcome saved = SaveWatchedFile(g_watch, g_writeBuffer, length);
    g_ini.saveBlocked = saved == SaveOutcome::Locked;
    if (saved == SaveOutcome::Replaced || saved == SaveOutcome::WrittenInPlace)
        KeepText(g_writeBuffer, length, ReadIniText(g_writeBuffer, length, nullptr, nullptr));
    g_ini.savePending = SavePending();
}

} // namespace vt
