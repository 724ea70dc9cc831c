// The line that says why first-person mode stays off: made when the controller raises it, drawn with
// the host's text routines as the window draws its texts, for five seconds of the game's clock, once
// for each reason in a session.
#include "settings/mode_notice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kit/copies.h"
#include "kit/host_globals.h"
#include "kit/log.h"
#include "settings/record.h"
#include "settings/window.h"

namespace vt {

ModeNoticeBlock ModeNotice;

namespace {

// The top of the line in design units: near the bottom edge, the line's 15 units of height and a
// margin of 17 below it.
constexpr float kLineTop = 416.0f;

// A file name cut in its middle keeps this many characters of its end, so its extension shows.
constexpr int kKeptNameEnd = 6;
constexpr char kCut[] = "...";
constexpr int kCutLength = sizeof kCut - 1;

using Line = char[kModeNoticeLength + 1];

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Where `file` first differs from `other`, counted from its start and from its end (the characters
// the two have in common at each end, none counted twice).
struct Difference {
    int fromStart, fromEnd;
};
Difference DifferenceOf(const char* file, int length, const char* other) {
    const int otherLength = static_cast<int>(std::strlen(other));
    const int shorter = std::min(length, otherLength);
    Difference d{0, 0};
    while (d.fromStart < shorter && SameInPaths(file[d.fromStart], other[d.fromStart]))
        ++d.fromStart;
    while (d.fromEnd < shorter - d.fromStart &&
           SameInPaths(file[length - 1 - d.fromEnd], other[otherLength - 1 - d.fromEnd]))
        ++d.fromEnd;
    return d;
}

// `file` in at most `room` characters, into `name`: whole when it fits, else its start and its end
// around "...". When `other` is given and the two names agree on everything that cut keeps, the kept
// end begins instead at the folder or file of `file` in which they first differ (or, when that is too
// long, at the first character that differs), the start giving way to it; an end too long even so is
// kept from there as much as fits, between two "...".
void CutName(char* name, size_t size, const char* file, int room, const char* other) {
    const int length = static_cast<int>(std::strlen(file));
    if (length <= room) {
        std::snprintf(name, size, "%s", file);
        return;
    }
    int end = kKeptNameEnd;
    if (other != nullptr && other[0] != '\0') {
        const Difference d = DifferenceOf(file, length, other);
        const int head = std::max(0, room - kCutLength - end);
        if (d.fromStart < length && head <= d.fromStart && end <= d.fromEnd) {
            int from = d.fromStart;
            while (from > 0 && !IsSeparator(file[from - 1]))
                --from;
            if (length - from <= room - kCutLength) {
                end = length - from;
            } else if (length - d.fromStart <= room - kCutLength) {
                end = length - d.fromStart;
            } else {
                const int start = d.fromStart - from < room - 2 * kCutLength ? from : d.fromStart;
                std::snprintf(name, size, "%s%.*s%s", kCut, room - 2 * kCutLength, file + start, kCut);
                return;
            }
        }
    }
    const int head = std::max(0, room - kCutLength - end);
    std::snprintf(name, size, "%.*s%s%s", head, file, kCut, file + length - end);
}

// before + file + after, within kModeNoticeLength characters: a file name too long for the line is
// cut (CutName), told apart from `other` when one is given.
void NamedLine(Line& line, const char* before, const char* file, const char* after,
               const char* other = nullptr) {
    const int room = kModeNoticeLength - static_cast<int>(std::strlen(before) + std::strlen(after));
    char name[kModeNoticeLength + 1];
    CutName(name, sizeof name, file, room, other);
    std::snprintf(line, sizeof line, "%s%s%s", before, name, after);
}

void MakeLine(Line& line, ModeOffReason reason, const char* file, const char* runningFile) {
    const bool named = file != nullptr && file[0] != '\0';
    char after[kModeNoticeLength + 1];
    switch (reason) {
    case ModeOffReason::ClassicControls:
        std::snprintf(line, sizeof line,
                      "First-person mode is off: switch the game's controls from classic to "
                      "standard");
        return;
    case ModeOffReason::CodeHeld:
        std::snprintf(after, sizeof after, " changed the game's code that first-person mode needs, see %s",
                      kLogFile);
        NamedLine(line, "", named ? file : "Another plug-in", after);
        return;
    case ModeOffReason::SecondCopy:
        if (named)
            NamedLine(line, "Vantorel is installed twice: ", file, " does nothing, keep only one copy",
                      runningFile);
        else
            std::snprintf(line, sizeof line,
                          "Vantorel is installed twice: one copy does nothing, keep only one");
        return;
    }
}

} // namespace

void ShowModeOffNotice(ModeOffReason reason, const char* file, const char* runningFile) {
    ModeNoticeBlock& n = ModeNotice;
    const auto r = static_cast<uint8_t>(reason);
    if (r >= kModeOffReasons || n.raised[r]) return;
    n.raised[r] = true;
    MakeLine(n.line[r], reason, file, runningFile);
    n.waiting[n.waitingCount++] = r;
}

void TakeDownModeOffNotice() {
    ModeNoticeBlock& n = ModeNotice;
    uint8_t kept = 0;
    for (uint8_t i = 0; i < n.waitingCount; ++i) {
        if (n.waiting[i] == static_cast<uint8_t>(ModeOffReason::SecondCopy)) {
            n.waiting[kept++] = n.waiting[i];
        } else if (i == 0) {
            n.started = false;
            n.shownMs = 0;
        }
    }
    n.waitingCount = kept;
}

void DrawModeOffNotice() {
    ModeNoticeBlock& n = ModeNotice;
    if (n.waitingCount == 0) return;
    const int32_t now = HostTimerMs();
    // The game's time since the last drawing event; none when its clock went back (a saved game
    // loaded), as for every other time the plug-in keeps.
    const int32_t step =
        std::max(0, static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(n.lastMs)));
    n.lastMs = now;
    if (settingsWindowOpen != 0) return;
    if (n.started) {
        if (step < kModeNoticeMs - n.shownMs) {
            n.shownMs += step;
        } else {
            std::copy(n.waiting + 1, n.waiting + n.waitingCount, n.waiting);
            --n.waitingCount;
            n.started = false;
            n.shownMs = 0;
            if (n.waitingCount == 0) return;
        }
    }
    n.started = true;
    DrawWindowLine(n.line[n.waiting[0]], kLineTop);
}

} // namespace vt
