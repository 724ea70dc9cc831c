// What each field of the settings record holds before anyone sets it, and the range the settings
// window lets its control cover. The plug-in and the settings tool both take them from here, so the
// two can never disagree.
#pragma once

#include <cstdint>

#include "settings/record.h"

namespace vt {

constexpr SettingsRecordBlock DefaultSettings() {
    SettingsRecordBlock r{};
    r.toggleKey1 = 18; // Alt
    r.toggleKey2 = 66; // B
    r.fieldOfView = 100.0f;
    r.fieldOfViewAimA = 85.0f;
    r.fieldOfViewAimB = 70.0f;
    r.mouseSensitivity = 1.0f;
    r.gamepadSensitivity = 1.0f;
    r.invertMouse = -1;
    r.invertGamepad = -1;
    return r; // offsets all 0, padding 0
}
inline constexpr SettingsRecordBlock kSettingsDefaults = DefaultSettings();

// The two values of an invert byte as the window's checkbox stores them.
constexpr int8_t kInvertOff = -1;
constexpr int8_t kInvertOn = 1;

struct WindowRange {
    float min, max;
};
constexpr WindowRange kMouseSensitivityRange{0.1f, 5.0f};
constexpr WindowRange kGamepadSensitivityRange{0.1f, 2.0f};
constexpr WindowRange kFieldOfViewRange{70.0f, 120.0f};
// Each axis of the on-foot and the per-vehicle offsets (the offset slider's track end to end).
constexpr WindowRange kOffsetRange{-0.2f, 0.2f};

// Whenever the window is drawn it sets the two aiming fields of view this far below the field of view.
constexpr float kAimABelowFieldOfView = 15.0f;
constexpr float kAimBBelowFieldOfView = 30.0f;
// So the values the window gives them, from the ends of the field of view's range.
constexpr WindowRange kFieldOfViewAimARange{kFieldOfViewRange.min - kAimABelowFieldOfView,
                                            kFieldOfViewRange.max - kAimABelowFieldOfView};
constexpr WindowRange kFieldOfViewAimBRange{kFieldOfViewRange.min - kAimBBelowFieldOfView,
                                            kFieldOfViewRange.max - kAimBBelowFieldOfView};

} // namespace vt
