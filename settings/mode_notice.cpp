// The line that says why first-person mode stays off: made when the controller raises it, drawn with
// the host's text routines as the window draws its texts, for five seconds of the game's clock, once
// for each reason in a session.
#include "settings/mode_notice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

using Line = char[kModeNoticeLength + 1];

// before + file + after, within kModeNoticeLength characters: a file name too long for the line keeps
// its start and its end around "...".
void NamedLine(Line& line, const char* before, const char* file, const char* after) {
    const int room = kModeNoticeLength - static_cast<int>(std::strlen(before) + std::strlen(after));
    const int length = static_cast<int>(std::strlen(file));
    if (length <= room) {
        std::snprintf(line, sizeof line, "%s%s%s", before, file, after);
        return;
    }
    const int head = std::max(0, room - static_cast<int>(sizeof kCut - 1) - kKeptNameEnd);
    std::snprintf(line, sizeof line, "%s%.*s%s%s%s", before, head, file, kCut, file + length - kKeptNameEnd,
                  after);
}

void MakeLine(Line& line, ModeOffReason reason, const char* file) {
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
            NamedLine(line, "Vantorel is installed twice: ", file, " does nothing, keep only one copy");
        else
            std::snprintf(line, sizeof line,
                          "Vantorel is installed twice: one copy does nothing, keep only one");
        return;
    }
}

} // namespace

void ShowModeOffNotice(ModeOffReason reason, const char* file) {
    ModeNoticeBlock& n = ModeNotice;
    const auto r = static_cast<uint8_t>(reason);
    if (r >= kModeOffReasons || n.raised[r]) return;
    n.raised[r] = true;
    MakeLine(n.line[r], reason, file);
    n.waiting[n.waitingCount++] = r;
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
