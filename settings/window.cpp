// The settings window, drawn and run once per frame while it is open.
//
// Nothing is retained between frames but the cursor, the id of the control holding the mouse and
// the mouse copy: every frame the window is laid out again from the constants below, and each
// control reads its field of the settings record, reacts to the mouse and draws itself with the
// host's rectangle, sprite and text routines.
#include "settings/window.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kit/host_call.h"
#include "kit/host_draw.h"
#include "kit/host_globals.h"
#include "kit/host_player.h"
#include "kit/host_vehicle.h"
#include "settings/defaults.h"
#include "settings/ini_values.h"
#include "settings/record.h"

namespace vt {

SettingsWindowStateBlock SettingsWindowState;

namespace {

// The host's text state as a whole.
struct TextStateBytes {
    uint8_t bytes[kTextStateSize];
};

// Design space 640 x 448, scaled per axis by multiplying.
constexpr float kDesignToScreenX = 0.0015625f;
constexpr float kDesignToScreenY = 0.002232143f;
constexpr float kDesignWidth = 640.0f;
constexpr float kDesignHeight = 448.0f;
constexpr float kCursorSpeed = 0.3f;

constexpr uint8_t kDarkFill[4] = {10, 10, 10, 250};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
constexpr uint8_t kHeadingGold[4] = {255, 217, 106, 255};

// Room for any text of the window, the longest label with the longest "%.2f" of a float included
// (-FLT_MAX has 43 characters); every write into it is bounded all the same.
constexpr int kTextRoom = 96;

constexpr int kFirstVehicleModel = kFirstOffsetModel;
constexpr int kLastVehicleModel = kFirstOffsetModel + kVehicleOffsetModels - 1;

// The screen of the frame being drawn, in pixels.
float g_screenW;
float g_screenH;

float ScreenX(float x) {
    return x * g_screenW * kDesignToScreenX;
}
float ScreenY(float y) {
    return y * g_screenH * kDesignToScreenY;
}

bool ButtonHeld() {
    const MouseCopy* m = SettingsWindowState.mouseCopy;
    return m != nullptr && m->leftButton != 0;
}

bool CursorIn(float left, float top, float right, float bottom) {
    const float cx = SettingsWindowState.cursorX, cy = SettingsWindowState.cursorY;
    return left <= cx && cx <= right && top <= cy && cy <= bottom;
}

// An image over a design rectangle in white, or the dark fill where the image does not exist.
void DrawImage(const HostSprite* image, float left, float top, float right, float bottom) {
    const float rect[4] = {ScreenX(left), ScreenY(bottom), ScreenX(right), ScreenY(top)};
    if (image != nullptr)
        CallThis<void>(kHostDrawSprite.Address(), const_cast<HostSprite*>(image), rect, kWhite);
    else
        CallCdecl<void>(kHostDrawRect.Address(), rect, kDarkFill);
}

void DrawRect(float left, float top, float right, float bottom, const uint8_t* colour) {
    const float rect[4] = {ScreenX(left), ScreenY(bottom), ScreenX(right), ScreenY(top)};
    CallCdecl<void>(kHostDrawRect.Address(), rect, colour);
}

void SetFont(int32_t font) {
    CallCdecl<void>(kHostTextSetFont.Address(), font);
}
void SetColour(const uint8_t* colour) {
    CallCdecl<void>(kHostTextSetColour.Address(), colour);
}
void SetScale(float x, float y) {
    CallCdecl<void>(kHostTextSetScale.Address(), x * g_screenW * kDesignToScreenX,
                    y * g_screenH * kDesignToScreenY);
}

// A value text: the label's format with one value, centred over its track.
void ValueText(const char* format, float value, float x, float y) {
    char text[kTextRoom];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    WindowText(text, x, y);
}

void SyncFonts() {
    CallCdecl<void>(kHostSpriteSync.Address());
    CallCdecl<void>(kHostTextSync.Address());
}

// The window's rows, in the order they are drawn. Design units; a text is drawn with the current
// scale, font 0, white.
enum class Row : uint8_t {
    Checkbox,       // text, box image over the box, checkbox at the box
    RangeSlider,    // track image, range slider at the track's top left, value text
    OffsetSlider,   // track image, offset slider centred on the track, value text
    CurrentVehicle, // the player's vehicle model, as text
    VehicleOffset,  // an offset slider on the current model's entry of vehicleOffsets
};

struct LayoutRow {
    Row kind;
    uint8_t id;       // control id, 0 for a text only
    uint32_t field;   // byte offset in the settings record; in a vehicle entry for VehicleOffset
    const char* text; // label, or the format of the value text
    float textX, textY;
    float left, top, right, bottom; // the box or track
    float min, max;                 // range sliders
};

constexpr uint8_t kFieldOfViewSlider = 5;
constexpr uint32_t kAxis = sizeof(float);
constexpr uint32_t kCameraOffset = offsetof(SettingsRecordBlock, cameraOffset);

constexpr LayoutRow kLayout[] = {
    {Row::Checkbox, 1, offsetof(SettingsRecordBlock, invertMouse), "Invert mouse", 30, 31, 10, 30, 25, 45, 0,
     0},
    {Row::Checkbox, 2, offsetof(SettingsRecordBlock, invertGamepad), "Invert gamepad", 30, 49, 10, 48, 25, 63,
     0, 0},
    {Row::RangeSlider, 3, offsetof(SettingsRecordBlock, mouseSensitivity), "Mouse sensitivity: %.2f", 100, 70,
     25, 80, 175, 100, kMouseSensitivityRange.min, kMouseSensitivityRange.max},
    {Row::RangeSlider, 4, offsetof(SettingsRecordBlock, gamepadSensitivity), "Gamepad sensitivity: %.2f", 100,
     100, 25, 110, 175, 130, kGamepadSensitivityRange.min, kGamepadSensitivityRange.max},
    {Row::RangeSlider, 5, offsetof(SettingsRecordBlock, fieldOfView), "FOV: %.2f", 100, 130, 25, 140, 175,
     160, kFieldOfViewRange.min, kFieldOfViewRange.max},
    {Row::OffsetSlider, 6, kCameraOffset, "Camera offset X: %.2f", 100, 165, 50, 175, 150, 190, 0, 0},
    {Row::OffsetSlider, 7, kCameraOffset + kAxis, "Camera offset Y: %.2f", 100, 190, 50, 200, 150, 215, 0, 0},
    {Row::OffsetSlider, 8, kCameraOffset + 2 * kAxis, "Camera offset Z: %.2f", 100, 215, 50, 225, 150, 240, 0,
     0},
    {Row::CurrentVehicle, 0, 0, "Current Vehicle: %d", 100, 250, 0, 0, 0, 0, 0, 0},
    {Row::VehicleOffset, 9, 0, "In Car offset X: %.2f", 100, 265, 50, 275, 150, 290, 0, 0},
    {Row::VehicleOffset, 10, kAxis, "In Car offset Y: %.2f", 100, 290, 50, 300, 150, 315, 0, 0},
    {Row::VehicleOffset, 11, 2 * kAxis, "In Car offset Z: %.2f", 100, 315, 50, 325, 150, 340, 0, 0},
};

template <typename T> T* RecordField(uint32_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(&SettingsRecord) + offset);
}

// The model id of the player's vehicle, or 0 when the player is not in one. The host may have set the
// in-vehicle byte before the vehicle pointer (or kept the byte after clearing it): no vehicle, no
// in-vehicle block.
int CurrentVehicleModel() {
    const uint32_t character = HostPlayerCharacter();
    if (character == 0 || HostField<uint8_t>(character, kCharacterInVehicle) == 0) return 0;
    const uint32_t vehicle = HostField<uint32_t>(character, kCharacterVehicle);
    if (vehicle == 0) return 0;
    return HostField<int16_t>(vehicle, kVehicleModelIndex);
}

void DrawRow(const LayoutRow& row, int vehicleModel) {
    const HostSprite* track = SettingsWindowState.trackImage;
    char text[kTextRoom];
    switch (row.kind) {
    case Row::Checkbox:
        WindowText(row.text, row.textX, row.textY);
        DrawImage(SettingsWindowState.boxImage, row.left, row.top, row.right, row.bottom);
        WindowCheckbox(row.id, RecordField<int8_t>(row.field), row.left, row.top);
        return;
    case Row::RangeSlider: {
        float* value = RecordField<float>(row.field);
        DrawImage(track, row.left, row.top, row.right, row.bottom);
        WindowRangeSlider(row.id, value, row.left, row.top, row.min, row.max);
        ValueText(row.text, *value, row.textX, row.textY);
        return;
    }
    case Row::OffsetSlider:
    case Row::VehicleOffset: {
        const uint32_t entry = row.kind == Row::VehicleOffset
                                   ? static_cast<uint32_t>(offsetof(SettingsRecordBlock, vehicleOffsets) +
                                                           sizeof SettingsRecord.vehicleOffsets[0] *
                                                               (vehicleModel - kFirstVehicleModel))
                                   : 0u;
        float* value = RecordField<float>(entry + row.field);
        DrawImage(track, row.left, row.top, row.right, row.bottom);
        WindowOffsetSlider(row.id, value, (row.left + row.right) * 0.5f, row.top);
        ValueText(row.text, *value, row.textX, row.textY);
        return;
    }
    case Row::CurrentVehicle:
        std::snprintf(text, sizeof text, row.text, vehicleModel);
        WindowText(text, row.textX, row.textY);
        return;
    }
}

// The host's font textures, kept while the window's own are in their place.
struct HostFonts {
    bool replaced;
    void* font0;
    void* font2;
};

// The window's two atlases become the host's fonts 0 and 2 while both exist; otherwise the host's
// own fonts draw the texts.
HostFonts UseWindowFonts() {
    const SettingsWindowStateBlock& s = SettingsWindowState;
    HostFonts saved{s.fontAtlasA != nullptr && s.fontAtlasB != nullptr, nullptr, nullptr};
    if (!saved.replaced) return saved;
    const uint32_t fonts = kHostFontSprites.Address();
    saved.font0 = HostField<void*>(fonts, kFont0Texture);
    saved.font2 = HostField<void*>(fonts, kFont2Texture);
    HostField<void*>(fonts, kFont0Texture) = s.fontAtlasA->texture;
    HostField<void*>(fonts, kFont2Texture) = s.fontAtlasB->texture;
    SyncFonts();
    return saved;
}

void RestoreHostFonts(const HostFonts& saved) {
    if (!saved.replaced) return;
    const uint32_t fonts = kHostFontSprites.Address();
    HostField<void*>(fonts, kFont0Texture) = saved.font0;
    HostField<void*>(fonts, kFont2Texture) = saved.font2;
    SyncFonts();
}

// The cursor follows the mouse and stays inside the design space.
void MoveCursor() {
    SettingsWindowStateBlock& s = SettingsWindowState;
    s.cursorX += s.mouseCopy->moveX * kCursorSpeed;
    s.cursorY -= s.mouseCopy->moveY * kCursorSpeed;
    if (s.cursorX > kDesignWidth) s.cursorX = kDesignWidth;
    if (s.cursorX < 0.0f) s.cursorX = 0.0f;
    if (s.cursorY > kDesignHeight) s.cursorY = kDesignHeight;
    if (s.cursorY < 0.0f) s.cursorY = 0.0f;
}

// The scale of every text of the window after its heading and title, in design units.
constexpr float kTextScaleX = 0.36f;
constexpr float kTextScaleY = 0.6f;

void ReadScreen() {
    const uint32_t screen = kHostScreen.Address();
    g_screenW = static_cast<float>(HostField<int32_t>(screen, kScreenWidth));
    g_screenH = static_cast<float>(HostField<int32_t>(screen, kScreenHeight));
}

// The text set-up, left-aligned, in the given font, colour and design scale.
void BeginText(int32_t font, const uint8_t* colour, float scaleX, float scaleY) {
    const uint32_t textState = kHostTextState.Address();
    HostField<uint8_t>(textState, kTextCentred) = 0;
    HostField<uint8_t>(textState, kTextCentredNext) = 0;
    CallCdecl<void>(kHostTextBegin.Address());
    SetFont(font);
    SetColour(colour);
    SetScale(scaleX, scaleY);
    CallCdecl<void>(kHostTextOption.Address());
    CallCdecl<void>(kHostTextSetWidth.Address(), g_screenW);
}

// The text set-up, the heading and the title, left-aligned; the scale set last holds for every
// later text.
void DrawHeadings() {
    BeginText(2, kHeadingGold, 0.546f, 0.78f);
    WindowText("first person settings", 1.0f, 1.0f);
    SetFont(0);
    SetColour(kWhite);
    SetScale(0.28f, 0.4f);
    WindowText("Vantorel by Corvane", 1.0f, 438.0f);
    SetScale(kTextScaleX, kTextScaleY);
}

// The controls, row by row: the checkbox labels left-aligned, every later text centred; the aiming
// fields of view follow the field of view; the in-vehicle rows only in a vehicle whose model has an
// entry.
void DrawControls() {
    const uint32_t textState = kHostTextState.Address();
    int vehicleModel = 0;
    bool centred = false;
    for (const LayoutRow& row : kLayout) {
        if (row.kind != Row::Checkbox && !centred) {
            HostField<uint8_t>(textState, kTextCentred) = 1;
            centred = true;
        }
        if (row.kind == Row::CurrentVehicle) {
            vehicleModel = CurrentVehicleModel();
            if (vehicleModel < kFirstVehicleModel || vehicleModel > kLastVehicleModel) break;
        }
        DrawRow(row, vehicleModel);
        if (row.id == kFieldOfViewSlider) {
            SettingsRecord.fieldOfViewAimA = SettingsRecord.fieldOfView - kAimABelowFieldOfView;
            SettingsRecord.fieldOfViewAimB = SettingsRecord.fieldOfView - kAimBBelowFieldOfView;
        }
    }
}

// The one control that turns the page, on both pages at a place of the side panel that nothing else
// uses, below the last row of the in-vehicle block.
constexpr uint8_t kPageButton = 12;
constexpr float kPageButtonRect[4] = {50, 400, 150, 415}; // left, top, right, bottom
constexpr float kPageButtonTextY = 401;

void DrawPageButton(const char* text) {
    if (WindowButton(kPageButton, kPageButtonRect[0], kPageButtonRect[1], kPageButtonRect[2],
                     kPageButtonRect[3]))
        SettingsWindowState.page = SettingsWindowState.page == 0 ? 1 : 0;
    WindowText(text, (kPageButtonRect[0] + kPageButtonRect[2]) * 0.5f, kPageButtonTextY);
}

// The second page: the values of Vantorel.ini, laid out as the first page's rows are.
constexpr uint8_t kHorizonLockBox = 13;
constexpr uint8_t kHeadBobSlider = 14;
constexpr uint8_t kVehicleFovSlider = 15;
constexpr uint8_t kPadDeadZoneSlider = 16;
constexpr uint8_t kPadCurveSlider = 17;
// The vehicle's field of view slider runs a little past 70 to the left: there it is off (0, the
// record's field of view in vehicles too).
constexpr float kVehicleFovOff = 65.0f;

const IniKey& Key(float IniSettingsBlock::*field) {
    for (const IniKey& key : kIniKeys)
        if (key.field == field) return key;
    return kIniKeys[0];
}

void RangeRow(uint8_t id, float* value, float top, float min, float max, const char* format) {
    DrawImage(SettingsWindowState.trackImage, 25, top, 175, top + 20);
    WindowRangeSlider(id, value, 25, top, min, max);
    ValueText(format, *value, 100, top - 10);
}

void DrawIniPage() {
    IniSettingsBlock& ini = IniSettings;
    const uint32_t textState = kHostTextState.Address();
    WindowText("Level horizon", 30, 31);
    DrawImage(SettingsWindowState.boxImage, 10, 30, 25, 45);
    int8_t lock = ini.horizonLock != 0.0f ? kInvertOn : kInvertOff;
    WindowCheckbox(kHorizonLockBox, &lock, 10, 30);
    ini.horizonLock = lock == kInvertOn ? 1.0f : 0.0f;
    HostField<uint8_t>(textState, kTextCentred) = 1;

    const IniKey& bob = Key(&IniSettingsBlock::headBob);
    RangeRow(kHeadBobSlider, &ini.headBob, 80, bob.min, bob.max, "Head bob: %.2f");

    const IniKey& fov = Key(&IniSettingsBlock::vehicleFov);
    float vehicleFov = ini.vehicleFov == 0.0f ? kVehicleFovOff : ini.vehicleFov;
    DrawImage(SettingsWindowState.trackImage, 25, 110, 175, 130);
    WindowRangeSlider(kVehicleFovSlider, &vehicleFov, 25, 110, kVehicleFovOff, fov.max);
    ini.vehicleFov = vehicleFov < fov.min ? 0.0f : vehicleFov;
    if (ini.vehicleFov == 0.0f)
        WindowText("Vehicle FOV: as FOV", 100, 100);
    else
        ValueText("Vehicle FOV: %.2f", ini.vehicleFov, 100, 100);

    const IniKey& dead = Key(&IniSettingsBlock::padDeadZone);
    RangeRow(kPadDeadZoneSlider, &ini.padDeadZone, 140, dead.min, dead.max, "Pad dead zone: %.2f");
    const IniKey& curve = Key(&IniSettingsBlock::padCurve);
    RangeRow(kPadCurveSlider, &ini.padCurve, 170, curve.min, curve.max, "Pad curve: %.2f");
    DrawPageButton("Back");
}

} // namespace

bool WindowButton(uint8_t id, float left, float top, float right, float bottom) {
    SettingsWindowStateBlock& s = SettingsWindowState;
    const bool held = ButtonHeld();
    bool pressed = false;
    if (CursorIn(left, top, right, bottom) && held && s.activeWidget == 0) {
        s.activeWidget = id;
        pressed = true;
    } else if (s.activeWidget == id && !held) {
        s.activeWidget = 0;
    }
    DrawImage(s.activeWidget == id ? s.knobHighlightImage : s.trackImage, left, top, right, bottom);
    return pressed;
}

void WindowText(const char* text, float x, float y) {
    uint16_t wide[kTextRoom];
    int n = 0;
    for (; n < kTextRoom - 1 && text[n] != '\0'; ++n)
        wide[n] = static_cast<uint8_t>(text[n]);
    wide[n] = 0;
    CallCdecl<void>(kHostTextPrint.Address(), ScreenX(x), ScreenY(y), static_cast<const uint16_t*>(wide));
}

void WindowCheckbox(uint8_t id, int8_t* value, float x, float y) {
    SettingsWindowStateBlock& s = SettingsWindowState;
    const bool held = ButtonHeld();
    if (CursorIn(x, y, x + 15.0f, y + 15.0f) && held && s.activeWidget == 0) {
        *value = *value == -1 ? int8_t(1) : int8_t(-1);
        s.activeWidget = id;
    } else if (s.activeWidget == id && !held) {
        s.activeWidget = 0;
    }
    if (*value == 1) DrawImage(s.tickImage, x, y, x + 15.0f, y + 15.0f);
}

void WindowRangeSlider(uint8_t id, float* value, float x, float y, float min, float max) {
    SettingsWindowStateBlock& s = SettingsWindowState;
    const float scale = 150.0f / (max - min);
    const bool takesPart =
        s.activeWidget == id || (s.activeWidget == 0 && CursorIn(x - 10.0f, y, x + 160.0f, y + 20.0f));
    float k;
    if (takesPart && ButtonHeld()) {
        k = std::min(x + 150.0f, std::max(x, s.cursorX));
        *value = (k - x) / scale + min;
        s.activeWidget = id;
    } else {
        k = (*value - min) * scale + x;
        if (s.activeWidget == id) s.activeWidget = 0;
    }
    const bool highlighted =
        s.activeWidget == id || (s.activeWidget == 0 && CursorIn(k - 10.0f, y, k + 10.0f, y + 20.0f));
    DrawImage(highlighted ? s.knobHighlightImage : s.knobImage, k - 10.0f, y, k + 10.0f, y + 20.0f);
}

void WindowOffsetSlider(uint8_t id, float* value, float centreX, float y) {
    SettingsWindowStateBlock& s = SettingsWindowState;
    const float c = centreX;
    const float perUnit = 250.0f; // 50 units of track for 0.2
    const bool takesPart =
        s.activeWidget == id || (s.activeWidget == 0 && CursorIn(c - 57.5f, y, c + 57.5f, y + 15.0f));
    float k;
    if (takesPart && ButtonHeld()) {
        k = std::min(c + 50.0f, std::max(c - 50.0f, s.cursorX));
        *value = (k - c) / perUnit;
        s.activeWidget = id;
    } else {
        k = *value * perUnit + c;
        if (s.activeWidget == id) s.activeWidget = 0;
    }
    const bool highlighted =
        s.activeWidget == id || (s.activeWidget == 0 && CursorIn(k - 7.5f, y, k + 7.5f, y + 15.0f));
    DrawImage(highlighted ? s.knobHighlightImage : s.knobImage, k - 7.5f, y, k + 7.5f, y + 15.0f);
}

void DrawSettingsWindow() {
    SettingsWindowStateBlock& s = SettingsWindowState;
    if (s.mouseCopy == nullptr) return;
    ReadScreen();

    const HostFonts hostFonts = UseWindowFonts();
    MoveCursor();
    DrawRect(0.0f, 0.0f, 200.0f, 448.0f, kDarkFill); // the side panel
    DrawImage(s.badgeImage, 490.0f, 298.0f, 639.0f, 447.0f);
    DrawHeadings();
    if (s.page == 0) {
        DrawControls();
        DrawPageButton("More settings");
    } else {
        DrawIniPage();
    }
    CallCdecl<void>(kHostTextFlush.Address()); // the texts, then the cursor over everything
    DrawImage(s.cursorImage, s.cursorX, s.cursorY, s.cursorX + 25.0f, s.cursorY + 25.0f);
    RestoreHostFonts(hostFonts);
}

// The line is drawn in the middle of the host's own drawing, so the host must find its text renderer
// as it left it: the texts it has queued are drawn first, in its own fonts and style (a renderer that
// drew them at the line's flush would draw them in the line's), and its text state and fonts are
// given back as they were found.
void DrawWindowLine(const char* text, float y) {
    ReadScreen();
    CallCdecl<void>(kHostTextFlush.Address());
    const uint32_t textState = kHostTextState.Address();
    const TextStateBytes hostTextState = HostField<TextStateBytes>(textState, 0);
    const HostFonts hostFonts = UseWindowFonts();
    BeginText(0, kWhite, kTextScaleX, kTextScaleY);
    HostField<uint8_t>(textState, kTextCentred) = 1;
    WindowText(text, kDesignWidth * 0.5f, y);
    CallCdecl<void>(kHostTextFlush.Address());
    HostField<TextStateBytes>(textState, 0) = hostTextState;
    RestoreHostFonts(hostFonts);
}

} // namespace vt
