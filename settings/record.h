// The settings feature: the record (this file), the settings file (file.cpp), the per-frame handler
// (frame.cpp), the window (window.cpp), its images (window_images.cpp, window_pictures.S), the
// mouse capture while it is open (mouse_capture.cpp) and the line on the screen that says why
// first-person mode stays off (mode_notice.cpp). It stands on the kit only.
//
// The settings record: every user setting in one 884-byte block, byte for byte the settings file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vt {

constexpr int kVehicleOffsetModels = 70; // vehicle models 90..159
constexpr int kFirstOffsetModel = 90;

struct SettingsRecordBlock {
    int32_t toggleKey1;    // virtual key of the first key of the window chord
    int32_t toggleKey2;    // virtual key of the second key
    float fieldOfView;     // degrees when not aiming
    float fieldOfViewAimA; // aiming with a weapon of slot 2, 3 or 4
    float fieldOfViewAimB; // aiming with a weapon of slot 5 or 6
    float mouseSensitivity;
    float gamepadSensitivity;
    int8_t invertMouse; // -1 normal, +1 inverted
    int8_t invertGamepad;
    uint8_t padding[2];                            // kept as read
    float cameraOffset[3];                         // on foot: along the camera's right, forward, up
    float vehicleOffsets[kVehicleOffsetModels][3]; // per vehicle model 90..159
};

static_assert(sizeof(SettingsRecordBlock) == 884);
static_assert(offsetof(SettingsRecordBlock, fieldOfView) == 8);
static_assert(offsetof(SettingsRecordBlock, gamepadSensitivity) == 24);
static_assert(offsetof(SettingsRecordBlock, invertMouse) == 28);
static_assert(offsetof(SettingsRecordBlock, invertGamepad) == 29);
static_assert(offsetof(SettingsRecordBlock, cameraOffset) == 32);
static_assert(offsetof(SettingsRecordBlock, vehicleOffsets) == 44);

extern SettingsRecordBlock SettingsRecord;
// 1 while the settings window is open; starts closed with every process.
extern uint8_t settingsWindowOpen;

} // namespace vt
