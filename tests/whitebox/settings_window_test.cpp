// The settings window run frame by frame against the simulated host's renderer: what it draws where,
// how its controls answer the mouse, and what it leaves in the settings record.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "settings/ini_values.h"
#include "settings/record.h"
#include "settings/window.h"
#include "settings/window_images.h"
#include "sim/draw/render.h"
#include "sim/host/image.h"
#include "sim/world/character.h"
#include "sim/world/input.h"
#include "tests/settings_file_bytes.h"

namespace {

// A window with its pictures made by the host and a cursor the test puts where it wants.
class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::LayHostImage(sim::kEdition10);
        vt::SettingsWindowState = {};
        vt::settingsWindowOpen = 1;
        settings_bytes::SetDefaults(vt::SettingsRecord);
        vt::CreateWindowImages();
    }
    void TearDown() override {
        vt::ReleaseWindowImages();
        vt::SettingsWindowState = {};
        vt::settingsWindowOpen = 0;
    }
    // One frame with the cursor at a design point and the button as given.
    static void Frame(float x, float y, bool held) {
        vt::SettingsWindowState.cursorX = x;
        vt::SettingsWindowState.cursorY = y;
        *vt::SettingsWindowState.mouseCopy = {};
        vt::SettingsWindowState.mouseCopy->leftButton = held ? 1 : 0;
        sim::ClearRenderLog();
        vt::DrawSettingsWindow();
    }
    static const sim::PrintedText* Printed(const std::string& prefix) {
        for (const sim::PrintedText& p : sim::Render.printed)
            if (p.text.rfind(prefix, 0) == 0) return &p;
        return nullptr;
    }
    // The frame's texts, all of them in the order drawn: each one's text, place and centring.
    struct Text {
        const char* text;
        float x, y;
        bool centred;
    };
    template <size_t N> static void ExpectTexts(const Text (&texts)[N]) {
        ASSERT_EQ(sim::Render.printed.size(), N);
        for (size_t i = 0; i < N; ++i) {
            const sim::PrintedText& p = sim::Render.printed[i];
            EXPECT_EQ(p.text, texts[i].text);
            EXPECT_FLOAT_EQ(p.x, texts[i].x) << p.text;
            EXPECT_FLOAT_EQ(p.y, texts[i].y) << p.text;
            EXPECT_EQ(p.centred, texts[i].centred) << p.text;
        }
    }
    // Sprite draws made on one of the window's images.
    static int SpritesOf(const vt::HostSprite* image) {
        int n = 0;
        for (const sim::DrawCall& d : sim::Render.draws)
            n += d.kind == sim::DrawCall::Sprite && d.sprite == sim::Addr(image);
        return n;
    }
};

TEST_F(Window, At800x600ThePanelAndTheBadgeSitWhereTheDesignSpaceScalesThem) {
    sim::SetScreenSize(800, 600);
    sim::PaintBackdrop();
    Frame(630, 10, false);
    ASSERT_GE(sim::Render.draws.size(), 2u);
    const sim::DrawCall& panel = sim::Render.draws[0];
    EXPECT_EQ(panel.kind, sim::DrawCall::Rect);
    EXPECT_EQ(panel.left, 0.0f);
    EXPECT_EQ(panel.top, 0.0f);
    EXPECT_EQ(panel.right, 250.0f);
    EXPECT_EQ(panel.bottom, 600.0f);
    EXPECT_EQ(panel.colour, (sim::Rgba{10, 10, 10, 250}));
    const sim::DrawCall& badge = sim::Render.draws[1];
    EXPECT_EQ(badge.sprite, sim::Addr(vt::SettingsWindowState.badgeImage));
    EXPECT_FLOAT_EQ(badge.left, 490.0f * 800 / 640); // 612.5
    EXPECT_FLOAT_EQ(badge.right, 639.0f * 800 / 640);
    EXPECT_FLOAT_EQ(badge.top, 298.0f * 600 / 448);
    EXPECT_FLOAT_EQ(badge.bottom, 447.0f * 600 / 448);

    // On screen: the panel's last column is 249 and it reaches the bottom row; the badge's frame
    // starts right after x 612.5 (its corners are transparent, its middle edge is not).
    for (const auto& [x, y] : {std::pair{0, 0}, {249, 300}, {249, 599}, {125, 450}}) {
        const sim::Rgba p = sim::PixelAt(x, y);
        EXPECT_LE(p.r, 14) << x << "," << y;
        EXPECT_LE(p.b, 14) << x << "," << y;
    }
    EXPECT_GT(sim::PixelAt(250, 300).b, 100); // the backdrop
    const int midBadge = 500;
    EXPECT_GT(sim::PixelAt(611, midBadge).b, 40); // still the backdrop's ground
    bool frame = false;
    for (int x = 613; x < 620; ++x) {
        const sim::Rgba p = sim::PixelAt(x, midBadge);
        frame = frame || (p.r > 150 && p.g > 110 && p.b < 110);
    }
    EXPECT_TRUE(frame) << "no gold frame at the badge's left edge";
}

TEST_F(Window, DrawsTheFrameInItsOrder) {
    Frame(630, 10, false);
    const std::vector<std::string> head = {
        "sprite sync", "text sync", "draw rect", "draw sprite", "text begin", "font 2",
        "colour",      "scale",     "option",    "width",       "print",      "font 0",
        "colour",      "scale",     "print",     "scale",       "print",      "draw sprite"};
    ASSERT_GE(sim::Render.calls.size(), head.size() + 5);
    EXPECT_EQ(std::vector<std::string>(sim::Render.calls.begin(), sim::Render.calls.begin() + head.size()),
              head);
    const std::vector<std::string> tail = {"flush", "draw sprite", "sprite sync", "text sync"};
    EXPECT_EQ(std::vector<std::string>(sim::Render.calls.end() - 4, sim::Render.calls.end()), tail);

    // The window's atlases are drawn while installed; the host's fonts are back afterwards.
    const void* atlasA = vt::SettingsWindowState.fontAtlasA->texture;
    const void* atlasB = vt::SettingsWindowState.fontAtlasB->texture;
    const sim::PrintedText* heading = Printed("first person settings");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->fontTexture, atlasB);
    EXPECT_EQ(heading->colour, (sim::Rgba{255, 217, 106, 255}));
    EXPECT_FLOAT_EQ(heading->scaleX, 0.546f);
    EXPECT_FLOAT_EQ(heading->scaleY, 0.78f);
    EXPECT_FALSE(heading->centred);
    const sim::PrintedText* title = Printed("Vantorel by Corvane");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->fontTexture, atlasA);
    EXPECT_EQ(title->colour, (sim::Rgba{255, 255, 255, 255}));
    EXPECT_FLOAT_EQ(title->y, 438.0f);
    const sim::PrintedText* label = Printed("Invert mouse");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->centred);
    EXPECT_FLOAT_EQ(label->x, 30.0f);
    EXPECT_FLOAT_EQ(label->scaleY, 0.6f);
    const sim::PrintedText* value = Printed("Mouse sensitivity: ");
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->centred);
    EXPECT_FLOAT_EQ(value->x, 100.0f);
    EXPECT_FLOAT_EQ(value->y, 70.0f);
    EXPECT_EQ(sim::At<void*>(sim::FontSpritesAddress())[0], sim::HostFont(0));
    EXPECT_EQ(sim::At<void*>(sim::FontSpritesAddress())[2], sim::HostFont(2));
}

TEST_F(Window, MouseSensitivityTrackTakesThePressedValueAtOnce) {
    struct Case {
        float x;
        float expected;
    };
    for (const Case c :
         {Case{100, 2.55f}, Case{20, 0.1f}, Case{25, 0.1f}, Case{175, 5.0f}, Case{184, 5.0f}}) {
        vt::SettingsRecord.mouseSensitivity = 1.0f;
        vt::SettingsWindowState.activeWidget = 0;
        Frame(c.x, 90, true);
        EXPECT_FLOAT_EQ(vt::SettingsRecord.mouseSensitivity, c.expected) << "pressed at x " << c.x;
        EXPECT_EQ(vt::SettingsWindowState.activeWidget, 3);
        Frame(c.x, 90, false);
    }
    Frame(20, 90, true);
    EXPECT_EQ(vt::SettingsRecord.mouseSensitivity, 0.1f); // exactly the minimum
    Frame(20, 90, false);
    Frame(14, 90, true); // left of the grab zone
    EXPECT_EQ(vt::SettingsWindowState.activeWidget, 0);
    EXPECT_EQ(vt::SettingsRecord.mouseSensitivity, 0.1f);
}

TEST_F(Window, OffsetKnobDraggedPastTheEndHoldsItsLimitAfterRelease) {
    Frame(100, 180, true); // on camera offset X's knob
    EXPECT_EQ(vt::SettingsRecord.cameraOffset[0], 0.0f);
    Frame(300, 400, true); // far right and down, still dragging
    EXPECT_FLOAT_EQ(vt::SettingsRecord.cameraOffset[0], 0.2f);
    Frame(400, 300, false); // released over empty space
    EXPECT_FLOAT_EQ(vt::SettingsRecord.cameraOffset[0], 0.2f);
    EXPECT_EQ(vt::SettingsWindowState.activeWidget, 0);
    const sim::PrintedText* text = Printed("Camera offset X: ");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Camera offset X: 0.20");
    Frame(150, 180, true); // the knob taken at the right end and dragged past the left one
    Frame(0, 180, true);
    Frame(0, 180, false);
    EXPECT_FLOAT_EQ(vt::SettingsRecord.cameraOffset[0], -0.2f);
    EXPECT_EQ(vt::SettingsRecord.cameraOffset[1], 0.0f);
    EXPECT_EQ(vt::SettingsRecord.cameraOffset[2], 0.0f);
}

TEST_F(Window, WhileOneSliderIsDraggedNoOtherControlHighlightsOrChanges) {
    Frame(100, 90, true); // take the mouse sensitivity slider
    ASSERT_EQ(vt::SettingsWindowState.activeWidget, 3);
    const vt::HostSprite* highlight = vt::SettingsWindowState.knobHighlightImage;
    // Over the gamepad knob (at 1.0: x 25 + 0.9 * 150 / 1.9), the invert box, the FOV and offset knobs.
    for (const auto& [x, y] :
         {std::pair{96.05f, 120.0f}, {17.0f, 37.0f}, {85.0f, 150.0f}, {100.0f, 180.0f}}) {
        Frame(x, y, true);
        EXPECT_EQ(SpritesOf(highlight), 1) << x << "," << y; // the dragged knob only
        EXPECT_EQ(vt::SettingsWindowState.activeWidget, 3);
    }
    EXPECT_EQ(vt::SettingsRecord.gamepadSensitivity, 1.0f);
    EXPECT_EQ(vt::SettingsRecord.invertMouse, -1);
    EXPECT_EQ(vt::SettingsRecord.fieldOfView, 100.0f);
    EXPECT_EQ(vt::SettingsRecord.cameraOffset[0], 0.0f);
    // Released over the gamepad knob: now that one highlights by hover, the dragged one is plain.
    Frame(96.05f, 120.0f, false);
    EXPECT_EQ(vt::SettingsWindowState.activeWidget, 0);
    EXPECT_EQ(SpritesOf(highlight), 1);
    EXPECT_EQ(vt::SettingsRecord.gamepadSensitivity, 1.0f);
}

TEST_F(Window, CheckboxFlipsOncePerPress) {
    struct Case {
        int8_t stored;
        int8_t afterFirst;
        int8_t afterSecond;
    };
    for (const Case c : {Case{-1, 1, -1}, Case{1, -1, 1}, Case{0, -1, 1}, Case{7, -1, 1}}) {
        vt::SettingsRecord.invertGamepad = c.stored;
        Frame(17, 55, false);
        EXPECT_EQ(SpritesOf(vt::SettingsWindowState.tickImage), c.stored == 1 ? 1 : 0);
        for (int i = 0; i < 3; ++i)
            Frame(17, 55, true); // held for three frames
        EXPECT_EQ(vt::SettingsRecord.invertGamepad, c.afterFirst) << int(c.stored);
        EXPECT_EQ(SpritesOf(vt::SettingsWindowState.tickImage), c.afterFirst == 1 ? 1 : 0);
        Frame(17, 55, false);
        Frame(25, 63, true); // the box's far corner counts
        Frame(25, 63, false);
        EXPECT_EQ(vt::SettingsRecord.invertGamepad, c.afterSecond) << int(c.stored);
        EXPECT_EQ(vt::SettingsRecord.invertMouse, -1);
    }
    // A press that starts on empty space and is dragged onto the box flips it.
    vt::SettingsRecord.invertMouse = -1;
    Frame(400, 100, true);
    Frame(17, 37, true);
    EXPECT_EQ(vt::SettingsRecord.invertMouse, 1);
}

TEST_F(Window, FieldOfViewSliderSetsBothAimingValues) {
    vt::SettingsRecord.fieldOfViewAimA = 50.0f; // a hand-edited file
    Frame(630, 10, false);
    const sim::PrintedText* text = Printed("FOV: ");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "FOV: 100.00");
    EXPECT_EQ(vt::SettingsRecord.fieldOfViewAimA, 85.0f);
    EXPECT_EQ(vt::SettingsRecord.fieldOfViewAimB, 70.0f);
    Frame(175, 150, true);
    EXPECT_EQ(vt::SettingsRecord.fieldOfView, 120.0f);
    EXPECT_EQ(vt::SettingsRecord.fieldOfViewAimA, 105.0f);
    EXPECT_EQ(vt::SettingsRecord.fieldOfViewAimB, 90.0f);
    EXPECT_EQ(Printed("FOV: ")->text, "FOV: 120.00"); // the value after this frame's input
}

TEST_F(Window, CursorStopsAtTheEdgesOfTheDesignSpace) {
    struct Case {
        float moveX, moveY;
        float x, y;
    };
    for (const Case c : {Case{1e6f, 1e6f, 640, 0}, Case{-1e6f, -1e6f, 0, 448}, Case{100, 0, 30, 448}}) {
        vt::SettingsWindowState.mouseCopy->moveX = c.moveX;
        vt::SettingsWindowState.mouseCopy->moveY = c.moveY;
        sim::ClearRenderLog();
        vt::DrawSettingsWindow();
        EXPECT_FLOAT_EQ(vt::SettingsWindowState.cursorX, c.x);
        EXPECT_FLOAT_EQ(vt::SettingsWindowState.cursorY, c.y);
    }
    // The cursor is the last sprite, 25 x 25 design units at the cursor.
    const sim::DrawCall& cursor = sim::Render.draws.back();
    EXPECT_EQ(cursor.sprite, sim::Addr(vt::SettingsWindowState.cursorImage));
    EXPECT_FLOAT_EQ(cursor.left, 30.0f);
    EXPECT_FLOAT_EQ(cursor.top, 448.0f);
    EXPECT_FLOAT_EQ(cursor.right, 55.0f);
}

// The player in a vehicle of a given model (0: on foot); returns the vehicle.
uint32_t SeatPlayer(int16_t model) {
    const uint32_t player = sim::World.player;
    if (model == 0) {
        sim::PutU8(player + 0x314, 0);
        return 0;
    }
    const uint32_t vehicle = sim::AllocData(0x100, 16);
    sim::PutU16(vehicle + 0x5C, static_cast<uint16_t>(model));
    sim::PutU32(player + 0x310, vehicle);
    sim::PutU8(player + 0x314, 1);
    return vehicle;
}

TEST_F(Window, InVehicleBlockOnlyForModels90To159AndOnlyItsOwnEntry) {
    struct Case {
        int16_t model;
        bool shown;
    };
    for (const Case c : {Case{90, true}, Case{159, true}, Case{124, true}, Case{89, false}, Case{160, false},
                         Case{0, false}, Case{-32768, false}, Case{32767, false}}) {
        settings_bytes::SetDefaults(vt::SettingsRecord);
        SeatPlayer(c.model);
        Frame(100, 280, true); // on the in-car X knob, if there is one
        Frame(150, 280, true); // dragged to the right end
        Frame(150, 280, false);
        const sim::PrintedText* current = Printed("Current Vehicle: ");
        EXPECT_EQ(current != nullptr, c.shown) << c.model;
        EXPECT_EQ(Printed("In Car offset X: ") != nullptr, c.shown) << c.model;
        EXPECT_EQ(Printed("In Car offset Z: ") != nullptr, c.shown) << c.model;
        for (int m = 0; m < vt::kVehicleOffsetModels; ++m)
            for (int axis = 0; axis < 3; ++axis) {
                const float expected = c.shown && m == c.model - 90 && axis == 0 ? 0.2f : 0.0f;
                ASSERT_FLOAT_EQ(vt::SettingsRecord.vehicleOffsets[m][axis], expected)
                    << c.model << " entry " << m;
            }
        if (c.shown) {
            EXPECT_EQ(current->text, "Current Vehicle: " + std::to_string(c.model));
        }
    }
    sim::SetPlayerPresent(false);
    Frame(100, 280, true);
    EXPECT_EQ(Printed("Current Vehicle: "), nullptr);
    sim::SetPlayerPresent(true);
    // In a vehicle by its byte, but with no vehicle behind the pointer: nothing is read through it.
    SeatPlayer(90);
    sim::PutU32(sim::World.player + 0x310, 0);
    Frame(100, 280, true);
    EXPECT_EQ(Printed("Current Vehicle: "), nullptr);
    sim::PutU8(sim::World.player + 0x314, 0);
}

// Every image and text where the layout puts it (640 x 448: design units are pixels), in order.
TEST_F(Window, LaysEveryRowWhereTheLayoutPutsIt) {
    SeatPlayer(90);
    vt::SettingsRecord.vehicleOffsets[0][2] = 0.1f;
    Frame(630, 10, false);
    const vt::SettingsWindowStateBlock& w = vt::SettingsWindowState;
    struct Image {
        const vt::HostSprite* image;
        float left, top, right, bottom;
    };
    // Both sensitivities at 1.0: 0.9 of ranges 4.9 and 1.9 wide along a track of 150 from x 25.
    const float mouseKnob = 52.5510204f, padKnob = 96.0526316f;
    const Image images[] = {
        {nullptr, 0, 0, 200, 448}, // the panel, a plain rectangle
        {w.badgeImage, 490, 298, 639, 447},
        {w.boxImage, 10, 30, 25, 45},
        {w.boxImage, 10, 48, 25, 63},
        {w.trackImage, 25, 80, 175, 100},
        {w.knobImage, mouseKnob - 10, 80, mouseKnob + 10, 100},
        {w.trackImage, 25, 110, 175, 130},
        {w.knobImage, padKnob - 10, 110, padKnob + 10, 130},
        {w.trackImage, 25, 140, 175, 160},
        {w.knobImage, 105, 140, 125, 160},
        {w.trackImage, 50, 175, 150, 190},
        {w.knobImage, 92.5f, 175, 107.5f, 190},
        {w.trackImage, 50, 200, 150, 215},
        {w.knobImage, 92.5f, 200, 107.5f, 215},
        {w.trackImage, 50, 225, 150, 240},
        {w.knobImage, 92.5f, 225, 107.5f, 240},
        {w.trackImage, 50, 275, 150, 290},
        {w.knobImage, 92.5f, 275, 107.5f, 290},
        {w.trackImage, 50, 300, 150, 315},
        {w.knobImage, 92.5f, 300, 107.5f, 315},
        {w.trackImage, 50, 325, 150, 340},
        {w.knobImage, 117.5f, 325, 132.5f, 340},
        {w.trackImage, 50, 400, 150, 415}, // the control that turns to the second page
        {w.cursorImage, 630, 10, 655, 35},
    };
    ASSERT_EQ(sim::Render.draws.size(), std::size(images));
    for (size_t i = 0; i < std::size(images); ++i) {
        const sim::DrawCall& d = sim::Render.draws[i];
        const Image& e = images[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(d.kind, e.image == nullptr ? sim::DrawCall::Rect : sim::DrawCall::Sprite);
        EXPECT_EQ(d.sprite, sim::Addr(e.image));
        EXPECT_EQ(d.colour,
                  e.image == nullptr ? (sim::Rgba{10, 10, 10, 250}) : (sim::Rgba{255, 255, 255, 255}));
        EXPECT_FLOAT_EQ(d.left, e.left);
        EXPECT_FLOAT_EQ(d.top, e.top);
        EXPECT_FLOAT_EQ(d.right, e.right);
        EXPECT_FLOAT_EQ(d.bottom, e.bottom);
    }
    const Text texts[] = {
        {"first person settings", 1, 1, false},
        {"Vantorel by Corvane", 1, 438, false},
        {"Invert mouse", 30, 31, false},
        {"Invert gamepad", 30, 49, false},
        {"Mouse sensitivity: 1.00", 100, 70, true},
        {"Gamepad sensitivity: 1.00", 100, 100, true},
        {"FOV: 100.00", 100, 130, true},
        {"Camera offset X: 0.00", 100, 165, true},
        {"Camera offset Y: 0.00", 100, 190, true},
        {"Camera offset Z: 0.00", 100, 215, true},
        {"Current Vehicle: 90", 100, 250, true},
        {"In Car offset X: 0.00", 100, 265, true},
        {"In Car offset Y: 0.00", 100, 290, true},
        {"In Car offset Z: 0.10", 100, 315, true},
        {"More settings", 100, 401, true},
    };
    ExpectTexts(texts);
}

TEST_F(Window, HugeStoredValuesAreShownInFullWithinTheBuffer) {
    vt::SettingsRecord.mouseSensitivity = 3.4e38f;
    vt::SettingsRecord.gamepadSensitivity = -FLT_MAX;
    vt::SettingsRecord.cameraOffset[2] = FLT_MAX;
    SeatPlayer(159);
    vt::SettingsRecord.vehicleOffsets[69][1] = -FLT_MAX;
    Frame(630, 10, false);
    EXPECT_EQ(Printed("Mouse sensitivity: ")->text,
              "Mouse sensitivity: 339999995214436424907732413799364296704.00");
    EXPECT_EQ(Printed("Gamepad sensitivity: ")->text,
              "Gamepad sensitivity: -340282346638528859811704183484516925440.00");
    EXPECT_EQ(Printed("Camera offset Z: ")->text,
              "Camera offset Z: 340282346638528859811704183484516925440.00");
    EXPECT_EQ(Printed("In Car offset Y: ")->text,
              "In Car offset Y: -340282346638528859811704183484516925440.00");
    // Shown as they are, not clamped.
    EXPECT_EQ(vt::SettingsRecord.mouseSensitivity, 3.4e38f);

    // A text longer than the window's buffer is cut, not written past it.
    const std::string longText(300, 'x');
    sim::ClearRenderLog();
    vt::WindowText(longText.c_str(), 10, 10);
    EXPECT_EQ(sim::QueuedTexts(), 1);
    vt::DrawSettingsWindow(); // flushes it with the frame's texts
    ASSERT_FALSE(sim::Render.printed.empty());
    EXPECT_EQ(sim::Render.printed.front().text, std::string(95, 'x'));
}

// The control below the first page's rows turns to the second page, which edits the values beyond
// the record (Vantorel.ini) with the window's own pictures; the same place turns back.
TEST_F(Window, TheSecondPageEditsTheValuesBeyondTheRecord) {
    vt::IniSettings = vt::kIniDefaults;
    Frame(100, 407, true); // press on "More settings"
    Frame(100, 407, false);
    Frame(630, 10, false);
    EXPECT_EQ(Printed("Invert mouse"), nullptr);
    const Text texts[] = {
        {"first person settings", 1, 1, false},  {"Vantorel by Corvane", 1, 438, false},
        {"Level horizon", 30, 31, false},        {"Head bob: 1.00", 100, 70, true},
        {"Vehicle FOV: as FOV", 100, 100, true}, {"Pad dead zone: 0.00", 100, 130, true},
        {"Pad curve: 1.00", 100, 160, true},     {"Back", 100, 401, true},
    };
    ExpectTexts(texts);
    // Each control as the first page's: the box ticks, a press on a track sets its value at once.
    Frame(15, 35, true);
    Frame(15, 35, false);
    EXPECT_EQ(vt::IniSettings.horizonLock, 1.0f);
    Frame(25, 85, true); // head bob's left end
    Frame(25, 85, false);
    EXPECT_EQ(vt::IniSettings.headBob, 0.0f);
    Frame(100, 115, true); // vehicle FOV: 65 + 75 x 55 / 150
    Frame(100, 115, false);
    EXPECT_FLOAT_EQ(vt::IniSettings.vehicleFov, 92.5f);
    EXPECT_EQ(Printed("Vehicle FOV: ")->text, "Vehicle FOV: 92.50");
    Frame(30, 115, true); // left of 70 on its track: off
    Frame(30, 115, false);
    EXPECT_EQ(vt::IniSettings.vehicleFov, 0.0f);
    Frame(175, 145, true); // pad dead zone's right end
    Frame(175, 145, false);
    EXPECT_EQ(vt::IniSettings.padDeadZone, 0.5f);
    Frame(100, 175, true); // pad curve: 1 + 75 x 2 / 150
    Frame(100, 175, false);
    EXPECT_EQ(vt::IniSettings.padCurve, 2.0f);
    // The record is untouched, and "Back" turns to the first page as it was.
    EXPECT_EQ(vt::SettingsRecord.invertMouse, -1);
    Frame(100, 407, true);
    Frame(100, 407, false);
    EXPECT_NE(Printed("Invert mouse"), nullptr);
    vt::IniSettings = vt::kIniDefaults;
}

// Before the host's graphics are ready: no mouse copy, nothing drawn; with the copy but no images,
// dark rectangles in the images' places and the host's own fonts.
TEST(WindowBeforeImages, DrawsNothingWithoutTheMouseCopyAndDarkRectanglesWithoutImages) {
    sim::LayHostImage(sim::kEdition10);
    vt::SettingsWindowState = {};
    settings_bytes::SetDefaults(vt::SettingsRecord);
    vt::settingsWindowOpen = 1;
    sim::ClearRenderLog();
    vt::DrawSettingsWindow();
    EXPECT_TRUE(sim::Render.calls.empty());

    vt::MouseCopy copy{};
    vt::SettingsWindowState.mouseCopy = &copy;
    vt::SettingsRecord.invertMouse = 1; // the tick's place too
    vt::DrawSettingsWindow();
    int rects = 0;
    for (const sim::DrawCall& d : sim::Render.draws) {
        EXPECT_EQ(d.kind, sim::DrawCall::Rect);
        EXPECT_EQ(d.colour, (sim::Rgba{10, 10, 10, 250}));
        ++rects;
    }
    // panel, badge, 2 boxes, 1 tick, 6 tracks and 6 knobs, the page control, the cursor
    EXPECT_EQ(rects, 1 + 1 + 2 + 1 + 12 + 1 + 1);
    ASSERT_FALSE(sim::Render.printed.empty());
    for (const sim::PrintedText& p : sim::Render.printed)
        EXPECT_EQ(p.fontTexture, sim::HostFont(p.font)) << p.text;
    for (const std::string& c : sim::Render.calls)
        EXPECT_NE(c, "text sync");
    vt::SettingsWindowState = {};
    vt::settingsWindowOpen = 0;
}

} // namespace
