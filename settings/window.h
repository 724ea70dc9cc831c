// The settings window: an immediate-mode menu over the game, laid out every frame from constants in
// a 640 x 448 design space, editing the settings record in place.
#pragma once

#include <cstdint>

#include "kit/host_draw.h"    // HostSprite: the window's images are sprites the plug-in allocates itself
#include "kit/host_globals.h" // HostMouseState

namespace vt {

// The host's mouse input of one frame, as the window keeps a copy of it.
using MouseCopy = HostMouseState;

struct SettingsWindowStateBlock {
    HostSprite* knobImage = nullptr;
    HostSprite* tickImage = nullptr;
    HostSprite* trackImage = nullptr;
    uint8_t activeWidget = 0;         // 0, or the id (1..17) of the control that holds the mouse
    HostSprite* fontAtlasB = nullptr; // installed as the host's font 2 (the heading)
    HostSprite* knobHighlightImage = nullptr;
    MouseCopy* mouseCopy = nullptr;
    HostSprite* fontAtlasA = nullptr; // installed as the host's font 0 (every other text)
    HostSprite* cursorImage = nullptr;
    HostSprite* badgeImage = nullptr;
    HostSprite* boxImage = nullptr;
    // Design units, starting at (310, 214); kept while the window is closed, never saved.
    float cursorX = 310.0f;
    float cursorY = 214.0f;
    // The page shown: 0 the record's settings, 1 those beyond it (Vantorel.ini); kept while closed.
    uint8_t page = 0;
};

extern SettingsWindowStateBlock SettingsWindowState;

// Draws and runs the window for one frame; nothing while the mouse copy does not exist.
void DrawSettingsWindow();

// One 8-bit text by itself, centred across the screen with its top at design height y, drawn and
// flushed as the window draws its texts: the window's fonts installed (font 0), white, the scale of
// the window's controls. The texts the host has queued are drawn first, in its own style, and the
// host's text state and fonts are given back as they were found.
void DrawWindowLine(const char* text, float y);

// An 8-bit text at a design position, in the current font, colour, scale and alignment.
void WindowText(const char* text, float x, float y);
// A checkbox over the 15 x 15 box at (x, y): +1 ticked, -1 not.
void WindowCheckbox(uint8_t id, int8_t* value, float x, float y);
// A slider over the 150 x 20 track with its left end at x and its top at y, for min..max.
void WindowRangeSlider(uint8_t id, float* value, float x, float y, float min, float max);
// A button over the design rectangle, drawn as the track image: true on the frame it is pressed
// (the button going down over it while no control holds the mouse).
bool WindowButton(uint8_t id, float left, float top, float right, float bottom);
// A slider over the 100 x 15 track centred on centreX with its top at y, for -0.2..+0.2.
void WindowOffsetSlider(uint8_t id, float* value, float centreX, float y);

// On the host's input: while the window is open, the window takes the host's mouse input.
void CaptureMouse();

} // namespace vt
