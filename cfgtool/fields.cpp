#include "cfgtool/fields.h"
#include "cfgtool/ini_file.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cfgtool/errors.h"
#include "cfgtool/keys.h"
#include "cfgtool/names.h"
#include "cfgtool/number.h"
#include "settings/defaults.h"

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
    const char* window;       // what the window does with it, when it has no range or sets it itself
    const char* values;       // what `set` takes, for help
    const char* help;         // one or two lines for help; the window's range follows from `range`
    float belowFieldOfView;   // > 0: the window sets it to fov less this whenever it is open
};

// Every field is set on its own: setting fov leaves the two aiming values as they are (the window
// re-derives them while it is open, so their range is what it gives them from fov's).
const Field kFields[] = {
    {"chord", Kind::Chord, offsetof(SettingsRecordBlock, toggleKey1), "keys", nullptr, nullptr, "none",
     "KEY+KEY", "the two different keys that, held together, open and close the window", 0},
    {"fov", Kind::Number, offsetof(SettingsRecordBlock, fieldOfView), "degrees", &vt::kFieldOfViewRange,
     &kFieldOfViewLimit, "", "DEGREES", "the field of view when not aiming", 0},
    {"fov-aim-a", Kind::Number, offsetof(SettingsRecordBlock, fieldOfViewAimA), "degrees",
     &vt::kFieldOfViewAimARange, &kFieldOfViewLimit, "kept at fov - 15", "DEGREES",
     "aiming with a weapon of slot 2, 3 or 4; while the window is open it keeps\nthis at fov - 15",
     vt::kAimABelowFieldOfView},
    {"fov-aim-b", Kind::Number, offsetof(SettingsRecordBlock, fieldOfViewAimB), "degrees",
     &vt::kFieldOfViewAimBRange, &kFieldOfViewLimit, "kept at fov - 30", "DEGREES",
     "aiming with a weapon of slot 5 or 6; while the window is open it keeps\nthis at fov - 30",
     vt::kAimBBelowFieldOfView},
    {"mouse-sensitivity", Kind::Number, offsetof(SettingsRecordBlock, mouseSensitivity), "x",
     &vt::kMouseSensitivityRange, &kSensitivityLimit, "", "NUMBER", "multiplier of mouse look", 0},
    {"gamepad-sensitivity", Kind::Number, offsetof(SettingsRecordBlock, gamepadSensitivity), "x",
     &vt::kGamepadSensitivityRange, &kSensitivityLimit, "", "NUMBER", "multiplier of gamepad look", 0},
    {"invert-mouse", Kind::Invert, offsetof(SettingsRecordBlock, invertMouse), "on/off", nullptr, nullptr,
     "on/off", "on|off", "on: moving the mouse forward looks down", 0},
    {"invert-gamepad", Kind::Invert, offsetof(SettingsRecordBlock, invertGamepad), "on/off", nullptr, nullptr,
     "on/off", "on|off", "on: pushing the stick forward looks down", 0},
    {"foot-offset", Kind::Offset, offsetof(SettingsRecordBlock, cameraOffset), "units", &vt::kOffsetRange,
     nullptr, "", "X Y Z",
     "the camera offset on foot along the view's right, forward and up axes,\nin the game's units of "
     "length (about a metre each: 0.1 is 10 cm)",
     0},
    {"vehicle-offset", Kind::VehicleOffset, offsetof(SettingsRecordBlock, vehicleOffsets), "units",
     &vt::kOffsetRange, nullptr, "", "MODEL X Y Z",
     "the same in vehicles of model MODEL (90..159): in a vehicle, the game's\nsettings window shows "
     "its model as \"Current Vehicle\"",
     0},
};

// The width of the console the tool writes for.
constexpr size_t kConsoleWidth = 80;

// `text` in lines of at most kConsoleWidth columns, the second and later indented by two; words are
// not split.
std::string ConsoleLines(const std::string& text) {
    std::string out;
    size_t column = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (column > 0 && column + 1 + word.size() > kConsoleWidth) {
            out += "\n  ";
            column = 2;
        } else if (column > 0) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        at = end + 1;
    }
    return out + "\n";
}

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
    return std::to_string(v);
}

// A float of the record as the game uses it: one that is not a number or is infinite is replaced by
// its field's default when the file is read.
float GameFloat(const SettingsRecordBlock& r, size_t offset) {
    const float v = Get<float>(r, offset);
    return std::isfinite(v) ? v : Get<float>(vt::kSettingsDefaults, offset);
}

std::string AxesText(const SettingsRecordBlock& r, size_t offset) {
    std::string text;
    for (int axis = 0; axis < kOffsetAxes; ++axis) {
        if (axis > 0) text += ' ';
        text += NumberText(GameFloat(r, offset + sizeof(float) * axis));
    }
    return text;
}

// The field's value in the record as the game uses it, as `show` prints it.
std::string ValueText(const Field& f, const SettingsRecordBlock& r, size_t offset) {
    switch (f.kind) {
    case Kind::Chord:
        return ChordText(r);
    case Kind::Number:
        return NumberText(GameFloat(r, offset));
    case Kind::Invert:
        return InvertText(Get<int8_t>(r, offset));
    case Kind::Offset:
    case Kind::VehicleOffset:
        return AxesText(r, offset);
    }
    return {};
}

// What is wrong with the value `v` of a float field: "" when nothing. `unusable` when set refuses it
// even with --force (the game cannot use it, or replaces it); else it is outside the window's range.
std::string FloatProblem(const Field& f, float v, bool& unusable) {
    unusable = true;
    if (!std::isfinite(v)) return "is not a finite number";
    if (v != 0.0f && std::fabs(v) < FLT_MIN) return "is too near to zero (below the smallest normal float)";
    if (f.limit != nullptr && !(v > f.limit->above && v < f.limit->below))
        return std::string("cannot be used: ") + f.limit->rule;
    unusable = false;
    if (f.range == nullptr || (v >= f.range->min && v <= f.range->max)) return "";
    if (f.belowFieldOfView > 0)
        return "is outside the window's range " + RangeText(*f.range) + ": the window sets it to fov - " +
               NumberText(f.belowFieldOfView);
    return "is outside the window's range " + RangeText(*f.range);
}

// A field the window sets from fov whenever it is open, set to something else: what the player
// should know about it.
std::string FollowsNote(const Field& f, const SettingsRecordBlock& r, float v) {
    if (f.belowFieldOfView <= 0) return "";
    const float kept = GameFloat(r, offsetof(SettingsRecordBlock, fieldOfView)) - f.belowFieldOfView;
    if (v == kept) return "";
    return std::string(f.name) + ": the settings window sets this to fov - " +
           NumberText(f.belowFieldOfView) + " (" + NumberText(kept) + ") in every frame it is open, so " +
           NumberText(v) + " holds until the window is next opened";
}

// A value of the file that show marks: outside the window's range, or one that set refuses to write
// back even with --force (`unusable`).
struct Mark {
    std::string label; // the field, with the model and the axis where it has them
    std::string text;  // what is wrong, with the file's value
    bool unusable;
};

void FloatMark(const Field& f, const std::string& label, const SettingsRecordBlock& r, size_t offset,
               std::vector<Mark>& marks) {
    const float v = Get<float>(r, offset);
    bool unusable = false;
    const std::string problem = FloatProblem(f, v, unusable);
    if (problem.empty()) return;
    std::string text = NumberText(v) + " " + problem;
    if (!std::isfinite(v))
        text = "the file holds " + NumberText(v) + ", which the game replaces by the default, " +
               NumberText(GameFloat(r, offset));
    marks.push_back({label, text, unusable});
}

// The marks of a field's value (of the entry at `offset` for a vehicle offset).
std::vector<Mark> MarksOf(const Field& f, const std::string& label, const SettingsRecordBlock& r,
                          size_t offset) {
    std::vector<Mark> marks;
    switch (f.kind) {
    case Kind::Chord: {
        std::string codes; // the codes that are no key, once each
        for (const int32_t key : {r.toggleKey1, r.toggleKey2})
            if (!IsKeyCode(key) && (codes.empty() || key != r.toggleKey1))
                codes += (codes.empty() ? "" : " and ") + std::to_string(key);
        if (!codes.empty())
            marks.push_back(
                {label, ChordText(r) + ": a chord is two virtual-key codes (1..254), not " + codes, true});
        else if (r.toggleKey1 == r.toggleKey2)
            marks.push_back(
                {label, ChordText(r) + " is one key twice; a chord needs two different keys", true});
        break;
    }
    case Kind::Number:
        FloatMark(f, label, r, offset, marks);
        break;
    case Kind::Invert: {
        const int8_t v = Get<int8_t>(r, offset);
        if (v != vt::kInvertOn && v != vt::kInvertOff)
            marks.push_back({label, std::to_string(v) + " is neither on (1) nor off (-1)", true});
        break;
    }
    case Kind::Offset:
    case Kind::VehicleOffset:
        for (int axis = 0; axis < kOffsetAxes; ++axis)
            FloatMark(f, label + " " + kAxisNames[axis], r, offset + sizeof(float) * axis, marks);
        break;
    }
    return marks;
}

// Every model whose entry show lists: those with an axis that is not zero in the file.
std::vector<int> ListedModels(const SettingsRecordBlock& r) {
    std::vector<int> models;
    for (int model = vt::kFirstOffsetModel; model <= kLastOffsetModel; ++model)
        for (int axis = 0; axis < kOffsetAxes; ++axis)
            if (Get<float>(r, VehicleEntry(model) + sizeof(float) * axis) != 0.0f) {
                models.push_back(model);
                break;
            }
    return models;
}

// Calls `row(field, label, offset)` for every row show prints: each field, and a vehicle offset once
// for every model it lists.
template <typename Row> void ForEachRow(const SettingsRecordBlock& r, Row row) {
    for (const Field& f : kFields) {
        if (f.kind != Kind::VehicleOffset) {
            row(f, std::string(f.name), f.offset);
            continue;
        }
        for (int model : ListedModels(r))
            row(f, std::string(f.name) + " " + std::to_string(model), VehicleEntry(model));
    }
}

// The record's fields, then the values of the text file beside it, which set takes by name too.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Field& f : kFields)
        names.push_back(f.name);
    for (const std::string& key : IniKeyNames())
        names.push_back(key);
    return names;
}

const Field& Find(const std::string& name) {
    const std::string lower = Lower(name);
    for (const Field& f : kFields)
        if (lower == f.name) return f;
    const std::string closest = DidYouMean(name, Names());
    if (closest.empty())
        throw BadInput(
            "unknown field \"" + name + "\" (" + Command("vantorel-cfg show") + " lists the fields)", true);
    throw BadInput("unknown field \"" + name + "\"" + closest);
}

// A key of the chord; what is wrong with it is said as the chord's.
int32_t ChordKey(const std::string& text) {
    try {
        return ParseKey(text);
    } catch (const BadInput& e) {
        throw BadInput(std::string("chord: ") + e.what(), e.ownPointer);
    }
}

void NeedValues(const Field& f, const std::vector<std::string>& values, size_t count) {
    if (values.size() != count)
        throw BadInput(std::string(f.name) + " takes " + std::to_string(count) +
                       (count == 1 ? " value" : " values") + " (" + f.values + "), not " +
                       std::to_string(values.size()));
}

// The value of `text`, checked: one the plug-in cannot use is refused; one outside the window's range
// only without --force, and with it written with a warning. What is refused is added to `problems`,
// one line each; text that is no number is refused at once.
float CheckValue(const Field& f, const std::string& label, const std::string& text, bool force,
                 std::vector<std::string>& warnings, std::string& problems) {
    // What to write instead of a number too near to zero: 0, where the game takes it, or a value in
    // the window's range.
    const std::string nearZeroHint = f.limit == nullptr ? " (0 itself is fine)"
                                     : f.range != nullptr
                                         ? " (the window's range is " + RangeText(*f.range) + ")"
                                         : "";
    const float v = ParseNumber(label, text, nearZeroHint);
    bool unusable = false;
    const std::string problem = FloatProblem(f, v, unusable);
    if (problem.empty()) return v;
    const std::string line = label + " " + text + " " + problem;
    if (!unusable && force)
        warnings.push_back(line + "; written as it is (--force)");
    else
        problems += (problems.empty() ? "" : "\n") + line +
                    (unusable ? "" : " (add --force to write it all the same)");
    return v;
}

} // namespace

std::vector<std::string> FieldNames() {
    return Names();
}

std::string ShowRecord(const SettingsRecordBlock& record) {
    // The table's cells first, so that every column is as wide as its widest cell.
    std::vector<std::vector<std::string>> rows = {{"field", "value", "unit", "default", "window"}};
    std::vector<Mark> marks;
    ForEachRow(record, [&](const Field& f, const std::string& label, size_t offset) {
        const std::vector<Mark> own = MarksOf(f, label, record, offset);
        marks.insert(marks.end(), own.begin(), own.end());
        const std::string window = f.range == nullptr || f.belowFieldOfView > 0
                                       ? f.window
                                       : RangeText(*f.range) + (f.kind == Kind::Number ? "" : " each");
        rows.push_back({label, ValueText(f, record, offset) + (own.empty() ? "" : " *"), f.unit,
                        ValueText(f, vt::kSettingsDefaults, offset), window});
    });
    constexpr size_t kLeast[] = {22, 16, 9, 16}; // the usual widths; the last column is not padded
    size_t widths[4];
    size_t lastWidth = 0;
    for (const auto& row : rows)
        lastWidth = std::max(lastWidth, row[4].size());
    for (size_t c = 0; c < 4; ++c) {
        widths[c] = kLeast[c];
        for (const auto& row : rows)
            widths[c] = std::max(widths[c], row[c].size() + 1);
    }
    // A value too wide for the console (a file that is no settings file holds huge numbers) stands
    // on a line of its own, with the rest of its row under it in the columns of the others.
    const size_t others = widths[0] + widths[2] + widths[3] + lastWidth;
    if (others + widths[1] > kConsoleWidth)
        widths[1] = std::max(kLeast[1], kConsoleWidth - std::min(others, kConsoleWidth));
    std::string out;
    for (const auto& row : rows) {
        out += row[0] + std::string(widths[0] - row[0].size(), ' ');
        if (row[1].size() + 1 > widths[1])
            out += row[1] + "\n" + std::string(widths[0] + widths[1], ' ');
        else
            out += row[1] + std::string(widths[1] - row[1].size(), ' ');
        for (size_t c = 2; c < 4; ++c)
            out += row[c] + std::string(widths[c] - row[c].size(), ' ');
        out += row[4] + "\n";
    }
    if (ListedModels(record).empty())
        out += std::string("vehicle-offset MODEL") + std::string(widths[0] - 20, ' ') +
               "0 0 0 for every model 90..159\n";
    if (!marks.empty()) {
        out += "\n";
        bool unusable = false;
        for (const Mark& m : marks) {
            out += ConsoleLines("* " + m.label + ": " + m.text);
            unusable = unusable || m.unusable;
        }
        if (unusable)
            out += "The values shown are what the game uses. vantorel-cfg set refuses to write\n"
                   "back the values it cannot use: set them, or reset writes the defaults.\n";
    }
    return out;
}

std::vector<std::string> UnusableFields(const SettingsRecordBlock& record) {
    std::vector<std::string> fields;
    ForEachRow(record, [&](const Field& f, const std::string& label, size_t offset) {
        for (const Mark& m : MarksOf(f, label, record, offset))
            if (m.unusable) fields.push_back(m.label + ": " + m.text);
    });
    return fields;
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
        if (values.size() > 1) {
            // "ctrl + f": the shell has split the chord into words.
            std::string joined;
            for (const std::string& v : values)
                joined += v;
            throw BadInput("chord: write the two keys as one word, without spaces: " + joined);
        }
        NeedValues(f, values, 1);
        const std::string& chord = values[0];
        const size_t plus = chord.find('+', 1); // "+" alone is no key name, so a leading one is not the split
        if (plus == std::string::npos || plus + 1 >= chord.size() ||
            chord.find('+', plus + 1) != std::string::npos)
            throw BadInput("chord: \"" + chord + "\" is not two keys joined by + (e.g. alt+b)");
        changed.toggleKey1 = ChordKey(chord.substr(0, plus));
        changed.toggleKey2 = ChordKey(chord.substr(plus + 1));
        if (changed.toggleKey1 == changed.toggleKey2)
            throw BadInput("chord: \"" + chord + "\" is one key twice; a chord needs two different keys");
        break;
    }
    case Kind::Number: {
        NeedValues(f, values, 1);
        const float v = CheckValue(f, label, values[0], force, warnings, problems);
        Put(changed, offset, v);
        const std::string note = FollowsNote(f, record, v);
        if (problems.empty() && !note.empty()) warnings.push_back(note);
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
