// The line on the game's screen that tells a player why first-person mode did not come on: a player
// who zooms in and sees nothing happen would otherwise think the plug-in broken long before reading
// the log. The mode controller raises it; it is drawn on the drawing event, beside the window.
#pragma once

#include <cstdint>

namespace vt {

// What keeps first-person mode off.
enum class ModeOffReason : uint8_t {
    ClassicControls, // the game's classic control configuration
    CodeHeld,        // another plug-in holds a place of the game's code that the mode changes
    SecondCopy,      // a second copy of Vantorel is loaded, and does nothing
};
constexpr int kModeOffReasons = 3;

// How long a line is shown: milliseconds of the game's clock on frames that draw it.
constexpr int32_t kModeNoticeMs = 5000;

// The longest line, in characters. At the window's text scale the widest glyph of the window's font
// takes under 7 of the 640 design units, so a line this long fits across the screen with a margin;
// a file name that would make it longer is shortened in its middle.
constexpr int kModeNoticeLength = 90;

struct ModeNoticeBlock {
    bool raised[kModeOffReasons];     // shown, or waiting to be, in this session
    uint8_t waiting[kModeOffReasons]; // reasons raised and not yet shown to the end, oldest first
    uint8_t waitingCount;
    bool started;    // the oldest waiting line has been drawn
    int32_t shownMs; // how long it has been up
    int32_t lastMs;  // the game's clock at the last drawing event while one waited
    char line[kModeOffReasons][kModeNoticeLength + 1]; // each reason's line, made when it is raised
};

// Zero at load; a session starts with nothing raised.
extern ModeNoticeBlock ModeNotice;

// The line for `reason`, the first time it is raised in the session; later calls do nothing. `file`
// is the other plug-in's file name for CodeHeld, the other copy's for SecondCopy; null or "" when it
// is not known. A name too long for the line is cut in its middle; for SecondCopy, `runningFile` is
// the running copy's file, which the idle copy's cut name must not be taken for. Lines raised while
// another is up follow it, one at a time, in the order raised.
void ShowModeOffNotice(ModeOffReason reason, const char* file = nullptr, const char* runningFile = nullptr);

// First-person mode has come on: a line that says why it stays off is taken down, shown or waiting.
// The second copy's line, which is raised as the mode comes on, is not one of them.
void TakeDownModeOffNotice();

// On the drawing event, after the window: draws the line that is up, centred near the bottom of the
// screen, unless the settings window is open (the frames it is open do not count towards the line's
// time). Nothing at all while no line waits.
void DrawModeOffNotice();

} // namespace vt
