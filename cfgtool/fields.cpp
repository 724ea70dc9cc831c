#include "cfgtool/fields.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cfgtool/errors.h"
#include "cfgtool/keys.h"
#include "cfgtool/names.h"
#include "cfgtool/number.h"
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

// What the plug-in can use at all, whatever --force says: beyond it a value breaks the camera (a
// field of view of 180 degrees or more has no projection, one of 0 or less turns the view inside
// out; a sensitivity of 0 or less freezes or reverses the look). Both ends are excluded.
struct Limit {
    float above;
    float below;
    const char* rule;
};
constexpr Limit kFieldOfViewLimit{0.0f, 180.0f, "a field of view must be more than 0 and less than 180"};
constexpr Limit kSensitivityLimit{0.0f, HUGE_VALF, "a sensitivity must be more than 0"};

struct Field {
    const char* name;
    Kind kind;
    size_t offset; // in the record; of the first entry for VehicleOffset
    const char* unit;
    const WindowRange* range; // the window's, or none
    const Limit* limit;       // what the plug-in can use, or none (any finite value)
    const char* window;       // what the window does with it, when it has no range
    const char* values;       // what `set` takes, for help
    const char* help;         // one or two lines for help; the window's range follows from `range`
};

// Every field is set on its own: setting fov leaves the two aiming values as they are (the window
// re-derives them while it is open).
const Field kFields[] = {
    {"chord", Kind::Chord, offsetof(SettingsRecordBlock, toggleKey1), "keys", nullptr, nullptr, "none",
     "KEY+KEY", "the two different keys that, held together, open and close the window"},
    {"fov", Kind::Number, offsetof(SettingsRecordBlock, fieldOfView), "degrees", &vt::kFieldOfViewRange,
     &kFieldOfViewLimit, "", "DEGREES", "the field of view when not aiming"},
    {"fov-aim-a", Kind::Number, offsetof(SettingsRecordBlock, fieldOfViewAimA), "degrees", nullptr,
     &kFieldOfViewLimit, "kept at fov - 15", "DEGREES",
     "aiming with a weapon of slot 2, 3 or 4; the window keeps it at fov - 15"},
    {"fov-aim-b", Kind::Number, offsetof(SettingsRecordBlock, fieldOfViewAimB), "degrees", nullptr,
     &kFieldOfViewLimit, "kept at fov - 30", "DEGREES",
     "aiming with a weapon of slot 5 or 6; the window keeps it at fov - 30"},
    {"mouse-sensitivity", Kind::Number, offsetof(SettingsRecordBlock, mouseSensitivity), "x",
     &vt::kMouseSensitivityRange, &kSensitivityLimit, "", "NUMBER", "multiplier of mouse look"},
    {"gamepad-sensitivity", Kind::Number, offsetof(SettingsRecordBlock, gamepadSensitivity), "x",
     &vt::kGamepadSensitivityRange, &kSensitivityLimit, "", "NUMBER", "multiplier of gamepad look"},
    {"invert-mouse", Kind::Invert, offsetof(SettingsRecordBlock, invertMouse), "on/off", nullptr, nullptr,
     "on/off", "on|off", "on: moving the mouse forward looks down"},
    {"invert-gamepad", Kind::Invert, offsetof(SettingsRecordBlock, invertGamepad), "on/off", nullptr, nullptr,
     "on/off", "on|off", "on: pushing the stick forward looks down"},
    {"foot-offset", Kind::Offset, offsetof(SettingsRecordBlock, cameraOffset), "units", &vt::kOffsetRange,
     nullptr, "", "X Y Z", "the camera offset on foot along the view's right, forward and up axes"},
    {"vehicle-offset", Kind::VehicleOffset, offsetof(SettingsRecordBlock, vehicleOffsets), "units",
     &vt::kOffsetRange, nullptr, "", "MODEL X Y Z", "the same in vehicles of model MODEL (90..159)"},
};

// What the three values of an offset are along.
constexpr const char* kAxisNames[] = {"right", "forward", "up"};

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

std::string RangeText(const WindowRange& r) {
    return NumberText(r.min) + ".." + NumberText(r.max);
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
        text += NumberText(Get<float>(r, offset + sizeof(float) * axis));
    }
    return text;
}

// The field's value in the record as `show` prints it.
std::string ValueText(const Field& f, const SettingsRecordBlock& r, size_t offset) {
    switch (f.kind) {
    case Kind::Chord:
        return ChordText(r);
    case Kind::Number:
        return NumberText(Get<float>(r, offset));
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

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Field& f : kFields)
        names.push_back(f.name);
    return names;
}

const Field& Find(const std::string& name) {
    const std::string lower = Lower(name);
    for (const Field& f : kFields)
        if (lower == f.name) return f;
    const std::string closest = DidYouMean(name, Names());
    throw BadInput("unknown field \"" + name + "\"" +
                   (closest.empty() ? " (vantorel-cfg show lists the fields)" : closest));
}

void NeedValues(const Field& f, const std::vector<std::string>& values, size_t count) {
    if (values.size() != count)
        throw BadInput(std::string(f.name) + " takes " + std::to_string(count) + " value(s), not " +
                       std::to_string(values.size()));
}

// The value of `text`, checked: one the plug-in cannot use is refused; one outside the window's range
// only without --force, and with it written with a warning. What is refused is added to `problems`,
// one line each; text that is no number is refused at once.
float CheckValue(const Field& f, const std::string& label, const std::string& text, bool force,
                 std::vector<std::string>& warnings, std::string& problems) {
    const float v = ParseNumber(label, text);
    const std::string value = label + " " + text;
    const auto problem = [&problems](const std::string& line) {
        problems += (problems.empty() ? "" : "\n") + line;
    };
    if (f.limit != nullptr && !(v > f.limit->above && v < f.limit->below)) {
        problem(value + " cannot be used: " + f.limit->rule);
        return v;
    }
    if (f.range == nullptr || (v >= f.range->min && v <= f.range->max)) return v;
    const std::string outside = value + " is outside the window's range " + RangeText(*f.range);
    if (force)
        warnings.push_back(outside + "; written as it is (--force)");
    else
        problem(outside + " (add --force to write it all the same)");
    return v;
}

} // namespace

std::vector<std::string> FieldNames() {
    return Names();
}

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
                     const std::vector<std::string>& values, bool force, std::vector<std::string>& warnings) {
    const Field& f = Find(name);
    SettingsRecordBlock changed = record;
    std::string label = f.name;
    size_t offset = f.offset;
    std::string problems;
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
        if (changed.toggleKey1 == changed.toggleKey2)
            throw BadInput("chord: \"" + chord + "\" is one key twice; a chord needs two different keys");
        break;
    }
    case Kind::Number: {
        NeedValues(f, values, 1);
        Put(changed, offset, CheckValue(f, label, values[0], force, warnings, problems));
        break;
    }
    case Kind::Invert: {
        NeedValues(f, values, 1);
        const std::string value = Lower(values[0]);
        if (value != "on" && value != "off")
            throw BadInput(std::string(f.name) + ": \"" + values[0] + "\" is neither on nor off");
        Put<int8_t>(changed, offset, value == "on" ? vt::kInvertOn : vt::kInvertOff);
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
            const std::string axisLabel = label + " " + kAxisNames[axis];
            const std::string& text = values[static_cast<size_t>(axis + (vehicle ? 1 : 0))];
            Put(changed, offset + sizeof(float) * axis,
                CheckValue(f, axisLabel, text, force, warnings, problems));
        }
        break;
    }
    }
    if (!problems.empty()) throw BadInput(problems);
    const std::string line =
        label + ": " + ValueText(f, record, offset) + " -> " + ValueText(f, changed, offset);
    record = changed;
    return line;
}

std::string FieldHelp() {
    constexpr const char* kIndent = "      ";
    std::string out;
    for (const Field& f : kFields) {
        std::string help = f.help;
        if (f.range != nullptr)
            help += std::string(f.kind == Kind::Number ? "; " : ";\n") + "the window's range " +
                    RangeText(*f.range) + (f.kind == Kind::Number ? "" : " each");
        out += std::string("  ") + f.name + " " + f.values + "\n" + kIndent;
        for (char c : help)
            out += c == '\n' ? std::string("\n") + kIndent : std::string(1, c);
        out += "\n";
    }
    return out;
}

} // namespace cfgtool
