// The settings beyond the record, kept in the text file "Vantorel.ini" beside the settings file: each
// value by the name a player reads and types, its default and the values it takes. Every default is
// the plug-in's behaviour without the file; the plug-in (ini_file.cpp, the window's second page) and
// the settings tool both take the names, defaults and ranges from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vt {

struct IniSettingsBlock {
    // How much of the head's sway while walking and running reaches the camera on foot, 0..1: at 1 the
    // camera is the head's, at 0 its height and side position over the character follow only slow
    // changes (camera/head_bob.h).
    float headBob;
    // 1: in a vehicle and in animated views the camera's roll against the horizon is taken out.
    float horizonLock;
    // The field of view in a vehicle, 70..120; 0: the same as the record's field of view.
    float vehicleFov;
    // Pad look: the part of full deflection that turns nothing, 0..0.5, and the response curve's
    // exponent, 1..3 (1 linear; larger is finer near the centre, the same at full deflection).
    float padDeadZone;
    float padCurve;
};

// Defined with the file's reading (ini_file.cpp); the defaults from load on.
extern IniSettingsBlock IniSettings;

constexpr IniSettingsBlock kIniDefaults{1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

enum class IniValueKind : uint8_t {
    Number, // a decimal number within min..max (or exactly 0 where zeroAllowed)
    Switch, // off (0) or on (1)
};

struct IniKey {
    const char* name;
    IniValueKind kind;
    float min, max;
    bool zeroAllowed; // 0 is taken besides min..max
    float IniSettingsBlock::*field;
    const char* what; // for the settings tool's help and show
};

inline constexpr IniKey kIniKeys[] = {
    {"head-bob", IniValueKind::Number, 0.0f, 1.0f, false, &IniSettingsBlock::headBob,
     "share of the head's walking and running sway the camera gets"},
    {"horizon-lock", IniValueKind::Switch, 0.0f, 1.0f, false, &IniSettingsBlock::horizonLock,
     "keeps the horizon level in vehicles and animated views"},
    {"vehicle-fov", IniValueKind::Number, 70.0f, 120.0f, true, &IniSettingsBlock::vehicleFov,
     "field of view in a vehicle, degrees (0: the same as fov)"},
    {"pad-dead-zone", IniValueKind::Number, 0.0f, 0.5f, false, &IniSettingsBlock::padDeadZone,
     "part of the pad stick's travel that turns nothing"},
    {"pad-curve", IniValueKind::Number, 1.0f, 3.0f, false, &IniSettingsBlock::padCurve,
     "pad look response: 1 linear, larger finer near the centre"},
};
constexpr size_t kIniKeyCount = sizeof kIniKeys / sizeof kIniKeys[0];

// Whether `value` is one the key takes.
constexpr bool IniValueInRange(const IniKey& key, float value) {
    if (key.kind == IniValueKind::Switch) return value == 0.0f || value == 1.0f;
    return (key.zeroAllowed && value == 0.0f) || (value >= key.min && value <= key.max);
}

} // namespace vt
