#include "cfgtool/fields.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cfgtool/errors.h"
#include "cfgtool/keys.h"
#include "settings/fields.h"

namespace cfgtool {

namespace {

using vt::SettingsRecordBlock;
using vt::WindowRange;

enum class Kind {
    Chord,         // the two key codes
    Number,        // one float
    Invert,        // an invert byte: on or off
    Offset,        // three floats: right, forward, up
    VehicleOffset, // a model id, then three floats of that model's entry
};

struct Field {
    const char* name;
    Kind kind;
    size_t offset; // in the record; of the first entry for VehicleOffset
    const char* unit;
    const WindowRange* range; // the window's, or none
    const char* window;       // what the window does with it, when it has no range
    const char* help;
};

// Every field is set on its own: setting fov leaves the two aiming values as they are (the window
// re-derives them while it is open).
const Field kFields[] = {
    {"chord", Kind::Chord, offsetof(SettingsRecordBlock, toggleKey1), "keys", nullptr, "none",
     "KEY+KEY, the two keys held together to open and close the window"},
    {"fov", Kind::Number, offsetof(SettingsRecordBlock, fieldOfView), "degrees", &vt::kFieldOfViewRange, "",
     "NUMBER, the field of view when not aiming"},
    {"fov-aim-a", Kind::Number, offsetof(SettingsRecordBlock, fieldOfViewAimA), "degrees", nullptr,
     "kept at fov - 15", "NUMBER, aiming with a weapon of slot 2, 3 or 4"},
    {"fov-aim-b", Kind::Number, offsetof(SettingsRecordBlock, fieldOfViewAimB), "degrees", nullptr,
     "kept at fov - 30", "NUMBER, aiming with a weapon of slot 5 or 6"},
    {"mouse-sensitivity", Kind::Number, offsetof(SettingsRecordBlock, mouseSensitivity), "x",
     &vt::kMouseSensitivityRange, "", "NUMBER, multiplier of mouse look"},
    {"gamepad-sensitivity", Kind::Number, offsetof(SettingsRecordBlock, gamepadSensitivity), "x",
     &vt::kGamepadSensitivityRange, "", "NUMBER, multiplier of gamepad look"},
    {"invert-mouse", Kind::Invert, offsetof(SettingsRecordBlock, invertMouse), "on/off", nullptr, "on/off",
     "on|off, vertical mouse look inverted"},
    {"invert-gamepad", Kind::Invert, offsetof(SettingsRecordBlock, invertGamepad), "on/off", nullptr,
     "on/off", "on|off, vertical gamepad look inverted"},
    {"foot-offset", Kind::Offset, offsetof(SettingsRecordBlock, cameraOffset), "units", &vt::kOffsetRange, "",
     "X Y Z, camera offset on foot along the view's right, forward and up (host world units)"},
    {"vehicle-offset", Kind::VehicleOffset, offsetof(SettingsRecordBlock, vehicleOffsets), "units",
     &vt::kOffsetRange, "", "MODEL X Y Z, camera offset in vehicles of model MODEL (90..159)"},
};

constexpr int kOffsetAxes = 3;
constexpr int kLastOffsetModel = vt::kFirstOffsetModel + vt::kVehicleOffsetModels - 1;

template <typename T> T Get(const SettingsRecordBlock& r, size_t offset) {
    T v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&r) + offset, sizeof v);
    return v;
}
template <typename T> void Put(SettingsRecordBlock& r, size_t offset, T v) {
    std::memcpy(reinterpret_cast<unsigned char*>(&r) + offset, &v, sizeof v);
}

size_t VehicleEntry(int model) {
    return offsetof(SettingsRecordBlock, vehicleOffsets) +
           sizeof(float) * kOffsetAxes * static_cast<size_t>(model - vt::kFirstOffsetModel);
}

// The shortest text that reads back as the same float.
std::string Number(float v) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

std::string RangeText(const WindowRange& r) {
    return Number(r.min) + ".." + Number(r.max);
}

float ParseNumber(const Field& f, const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    float v = 0.0f;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    if (begin == end || ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
        throw BadInput(std::string(f.name) + ": \"" + text + "\" is not a number");
    if (ec == std::errc::result_out_of_range || !std::isfinite(v))
        throw BadInput(std::string(f.name) + ": \"" + text + "\" is not a finite number");
    return v;
}

int ParseModel(const std::string& text) {
    int model = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, model);
    if (text.empty() || ptr != end || ec != std::errc())
        throw BadInput("vehicle-offset: model \"" + text + "\" is not a whole number");
    if (model < vt::kFirstOffsetModel || model > kLastOffsetModel)
        throw BadInput("vehicle-offset: model " + text + " is outside " +
                       std::to_string(vt::kFirstOffsetModel) + ".." + std::to_string(kLastOffsetModel));
    return model;
}

std::string ChordText(const SettingsRecordBlock& r) {
    return KeyName(r.toggleKey1) + "+" + KeyName(r.toggleKey2);
}

std::string InvertText(int8_t v) {
    if (v == vt::kInvertOn) return "on";
    if (v == vt::kInvertOff) return "off";
    return std::to_string(v) + " (neither on nor off)";
}

std::string AxesText(const SettingsRecordBlock& r, size_t offset) {
    std::string text;
    for (int axis = 0; axis < kOffsetAxes; ++axis) {
        if (axis > 0) text += ' ';
        text += Number(Get<float>(r, offset + sizeof(float) * axis));
    }
    return text;
}

// The field's value in the record as `show` prints it.
std::string ValueText(const Field& f, const SettingsRecordBlock& r, size_t offset) {
    switch (f.kind) {
    case Kind::Chord:
        return ChordText(r);
    case Kind::Number:
        return Number(Get<float>(r, offset));
    case Kind::Invert:
        return InvertText(Get<int8_t>(r, offset));
    case Kind::Offset:
    case Kind::VehicleOffset:
        return AxesText(r, offset);
    }
    return {};
}

std::string Pad(const std::string& text, size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string Line(const Field& f, const std::string& name, const SettingsRecordBlock& r, size_t offset) {
    const std::string window =
        f.range == nullptr ? f.window : RangeText(*f.range) + (f.kind == Kind::Number ? "" : " each");
    return Pad(name, 22) + Pad(ValueText(f, r, offset), 16) + Pad(f.unit, 9) +
           Pad(ValueText(f, vt::kSettingsDefaults, offset), 16) + window + "\n";
}

const Field& Find(const std::string& name) {
    for (const Field& f : kFields)
        if (name == f.name) return f;
    throw BadInput("unknown field \"" + name + "\" (the fields are those of `show`)");
}

void NeedValues(const Field& f, const std::vector<std::string>& values, size_t count) {
    if (values.size() != count)
        throw BadInput(std::string(f.name) + " takes " + std::to_string(count) + " value(s), not " +
                       std::to_string(values.size()));
}

void WarnOutside(const Field& f, float v, std::vector<std::string>& warnings) {
    if (f.range == nullptr || (v >= f.range->min && v <= f.range->max)) return;
    warnings.push_back(std::string(f.name) + " " + Number(v) + " is outside the window's range " +
                       RangeText(*f.range) + "; written as it is (the plug-in uses it)");
}

} // namespace

std::string ShowRecord(const SettingsRecordBlock& record) {
    std::string out = Pad("field", 22) + Pad("value", 16) + Pad("unit", 9) + Pad("default", 16) + "window\n";
    for (const Field& f : kFields) {
        if (f.kind != Kind::VehicleOffset) {
            out += Line(f, f.name, record, f.offset);
            continue;
        }
        bool any = false;
        for (int model = vt::kFirstOffsetModel; model <= kLastOffsetModel; ++model) {
            const size_t entry = VehicleEntry(model);
            bool zero = true;
            for (int axis = 0; axis < kOffsetAxes; ++axis)
                zero = zero && Get<float>(record, entry + sizeof(float) * axis) == 0.0f;
            if (zero) continue;
            out += Line(f, std::string(f.name) + " " + std::to_string(model), record, entry);
            any = true;
        }
        if (!any) out += Pad(std::string(f.name) + " MODEL", 22) + "0 0 0 for every model 90..159\n";
    }
    return out;
}

std::string SetField(SettingsRecordBlock& record, const std::string& name,
                     const std::vector<std::string>& values, std::vector<std::string>& warnings) {
    const Field& f = Find(name);
    SettingsRecordBlock changed = record;
    std::string label = f.name;
    size_t offset = f.offset;
    switch (f.kind) {
    case Kind::Chord: {
        NeedValues(f, values, 1);
        const std::string& chord = values[0];
        const size_t plus = chord.find('+', 1); // "+" alone is no key name, so a leading one is not the split
        if (plus == std::string::npos || plus + 1 >= chord.size() ||
            chord.find('+', plus + 1) != std::string::npos)
            throw BadInput("chord: \"" + chord + "\" is not two keys joined by + (e.g. alt+b)");
        changed.toggleKey1 = ParseKey(chord.substr(0, plus));
        changed.toggleKey2 = ParseKey(chord.substr(plus + 1));
        break;
    }
    case Kind::Number: {
        NeedValues(f, values, 1);
        const float v = ParseNumber(f, values[0]);
        WarnOutside(f, v, warnings);
        Put(changed, offset, v);
        break;
    }
    case Kind::Invert: {
        NeedValues(f, values, 1);
        if (values[0] != "on" && values[0] != "off")
            throw BadInput(std::string(f.name) + ": \"" + values[0] + "\" is neither on nor off");
        Put<int8_t>(changed, offset, values[0] == "on" ? vt::kInvertOn : vt::kInvertOff);
        break;
    }
    case Kind::Offset:
    case Kind::VehicleOffset: {
        const bool vehicle = f.kind == Kind::VehicleOffset;
        NeedValues(f, values, kOffsetAxes + (vehicle ? 1 : 0));
        if (vehicle) {
            const int model = ParseModel(values[0]);
            offset = VehicleEntry(model);
            label += ' ';
            label += std::to_string(model);
        }
        for (int axis = 0; axis < kOffsetAxes; ++axis) {
            const float v = ParseNumber(f, values[static_cast<size_t>(axis + (vehicle ? 1 : 0))]);
            WarnOutside(f, v, warnings);
            Put(changed, offset + sizeof(float) * axis, v);
        }
        break;
    }
    }
    const std::string line =
        label + ": " + ValueText(f, record, offset) + " -> " + ValueText(f, changed, offset);
    record = changed;
    return line;
}

std::string FieldHelp() {
    std::string out;
    for (const Field& f : kFields)
        out += "  " + Pad(f.name, 21) + f.help + "\n";
    return out;
}

} // namespace cfgtool
