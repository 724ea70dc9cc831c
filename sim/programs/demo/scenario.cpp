#include "sim/programs/demo/scenario.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/winapi.h"
#include "sim/programs/demo/host_side.h"
#include "sim/programs/demo/measure.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/input.h"
#include "sim/world/skeleton.h"
#include "sim/world/weapons.h"

namespace demo {

namespace {

// Writes the field of view (bytes 8..11) into the settings file in the working folder, leaving the
// rest of the file as it is.
void EditSettingsFieldOfView(float degrees) {
    // "r+b" neither creates nor truncates the file, so a missing file makes the command do
    // nothing.
    FILE* f = std::fopen("Vantorel.cfg", "r+b");
    if (f == nullptr) return;
    if (std::fseek(f, 8, SEEK_SET) == 0) std::fwrite(&degrees, sizeof degrees, 1, f);
    std::fclose(f);
}

// Another program (a text editor) sets a value in Vantorel.ini: the key's line is changed in place,
// or added at the end, and every other line stays; there is no file, it is made.
void EditIniFile(const std::string& key, const std::string& value) {
    std::string text;
    if (FILE* f = std::fopen("Vantorel.ini", "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
        std::fclose(f);
    }
    if (text.empty()) text = "[Vantorel]\r\n";
    std::string out;
    bool done = false;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        const size_t first = line.find_first_not_of(" \t");
        if (!done && first != std::string::npos && line.compare(first, key.size(), key) == 0 &&
            line.find_first_not_of(" \t", first + key.size()) == line.find('=')) {
            line = key + " = " + value + "\r\n";
            done = true;
        }
        out += line;
        at = end;
    }
    if (!done) out += (out.empty() || out.back() == '\n' ? "" : "\r\n") + key + " = " + value + "\r\n";
    if (FILE* f = std::fopen("Vantorel.ini", "wb")) {
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
    }
}

} // namespace

namespace {

enum class Arg : uint8_t { Number, Switch, Key, Text, Controls, Word };

// The size of `args` is the largest number of arguments accepted. `Text` counts only in first
// place, where it turns off the checks on number and kind.
struct CommandShape {
    const char* name;
    std::vector<Arg> args;
    size_t optional; // how many trailing arguments may be left out
};

const std::vector<CommandShape>& CommandShapes() {
    static const std::vector<CommandShape> shapes = {
        {"step", {Arg::Number}, 0},
        {"caption", {Arg::Text}, 1},
        {"run", {Arg::Number}, 0},
        {"mouse", {Arg::Number, Arg::Number}, 0},
        {"button", {Arg::Switch}, 0},
        {"pad", {Arg::Number, Arg::Number}, 0},
        {"aim", {Arg::Switch}, 0},
        {"look-behind", {Arg::Switch}, 0},
        {"look-left", {Arg::Switch}, 0},
        {"look-right", {Arg::Switch}, 0},
        {"key", {Arg::Key, Arg::Switch}, 0},
        {"walk", {Arg::Number}, 0},
        {"weapon", {Arg::Number}, 0},
        {"zoom", {Arg::Number}, 0},
        {"vehicle-zoom", {Arg::Number}, 0},
        {"cutscene", {Arg::Switch}, 0},
        {"controls", {Arg::Controls}, 0},
        {"edit-fov", {Arg::Number}, 0},
        {"enter-vehicle", {}, 0},
        {"leave-vehicle", {}, 0},
        {"drive", {Arg::Number, Arg::Number}, 1},
        {"cursor", {Arg::Number, Arg::Number, Arg::Number}, 0},
        {"crouch", {Arg::Switch}, 0},
        {"ini", {Arg::Word, Arg::Word}, 0},
        {"measure", {Arg::Text}, 0},
    };
    return shapes;
}

// "2 arguments", "1 or 2 arguments", "no arguments".
std::string ArgumentCount(const CommandShape& shape) {
    const size_t most = shape.args.size(), least = most - shape.optional;
    if (most == 0) return "no arguments";
    return (least == most ? "" : std::to_string(least) + " or ") + std::to_string(most) +
           (most == 1 ? " argument" : " arguments");
}

bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    // The whole word must be consumed: "12ms" stops at the m and is refused.
    if (*end == '\0') return true;
    std::strtol(s.c_str(), &end, 0); // hexadecimal such as 0x4000
    return *end == '\0';
}

// Expects a word that `IsNumber` accepted, and tries the conversions in the same order. Decimal
// comes first, so "010" is 10 and not octal 8.
double Number(const std::string& s) {
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    if (*end == '\0') return d;
    return static_cast<double>(std::strtol(s.c_str(), nullptr, 0));
}

// A virtual key: a number, a letter or digit (its own code), or alt, ctrl, shift.
int KeyCode(const std::string& s) {
    if (s == "alt") return 18;
    if (s == "ctrl") return 17;
    if (s == "shift") return 16;
    // This comes before the number test, so "5" is the digit key, code 53, and not key 5.
    // Upper-casing gives "a" and "A" the same code, 65.
    if (s.size() == 1 && std::isalnum(static_cast<unsigned char>(s[0])))
        return std::toupper(static_cast<unsigned char>(s[0]));
    if (IsNumber(s)) {
        const double v = Number(s);
        if (v >= 1 && v <= 254 && v == std::floor(v)) return static_cast<int>(v);
    }
    // 0 is outside the accepted range of 1 to 254, so it can mark a word that names no key.
    return 0;
}

// The host's look axes go no further than about this either way.
constexpr double kPadAxisLimit = 170;

int FramesFor(double seconds, uint32_t stepMs) {
    // Rounds to the nearest frame: at 40 ms, 1 second is 25 frames, while 0.01 seconds is a
    // quarter of a frame and gives none. The step must not be 0, which the limits on `step`
    // ensure.
    return std::max(0, static_cast<int>(std::lround(seconds * 1000.0 / stepMs)));
}

// Written only by `RunScenario`. `CurrentCaption` hands out a reference to it, so a caller that
// keeps the reference sees later captions too.
std::string g_caption;

} // namespace

bool ParseScenario(const std::string& text, Scenario& out, std::string& error) {
    out.commands.clear();
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        const size_t hash = raw.find('#');
        std::string body = raw.substr(0, hash);
        std::istringstream words(body);
        Command c{line, {}, {}, {}};
        if (!(words >> c.name)) continue;
        const size_t after = body.find(c.name) + c.name.size();
        c.rest = body.substr(after);
        c.rest.erase(0, c.rest.find_first_not_of(" \t"));
        c.rest.erase(c.rest.find_last_not_of(" \t\r") + 1);
        for (std::string w; words >> w;)
            c.args.push_back(w);
        const auto shape = std::find_if(CommandShapes().begin(), CommandShapes().end(),
                                        [&](const CommandShape& s) { return c.name == s.name; });
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(line) + ": " + why;
            return false;
        };
        if (shape == CommandShapes().end()) return fail("unknown command \"" + c.name + "\"");
        const bool isText = !shape->args.empty() && shape->args[0] == Arg::Text;
        if (!isText) {
            if (c.args.size() > shape->args.size() || c.args.size() + shape->optional < shape->args.size())
                return fail("\"" + c.name + "\" takes " + ArgumentCount(*shape));
            for (size_t i = 0; i < c.args.size(); ++i) {
                const std::string& a = c.args[i];
                if (shape->args[i] == Arg::Number && !IsNumber(a))
                    return fail("\"" + a + "\" is not a number");
                if (shape->args[i] == Arg::Switch && a != "on" && a != "off")
                    return fail("\"" + a + "\" is neither on nor off");
                if (shape->args[i] == Arg::Key && KeyCode(a) == 0) return fail("\"" + a + "\" is not a key");
                if (shape->args[i] == Arg::Controls && a != "classic" && a != "standard")
                    return fail("\"" + a + "\" is neither classic nor standard");
            }
        }
        if (c.name == "weapon" && (Number(c.args[0]) < 0 || Number(c.args[0]) > 12 ||
                                   Number(c.args[0]) != std::floor(Number(c.args[0]))))
            return fail("a weapon slot is 0 to 12");
        if (c.name == "pad")
            for (const std::string& a : c.args)
                if (Number(a) < -kPadAxisLimit || Number(a) > kPadAxisLimit ||
                    Number(a) != std::floor(Number(a)))
                    return fail("a pad axis is a whole number from -170 to 170");
        if (c.name == "measure" && c.rest.empty()) return fail("\"measure\" takes a name (or off)");
        if (c.name == "step" && (Number(c.args[0]) < 1 || Number(c.args[0]) > 1000))
            return fail("the frame step must be 1 to 1000 ms");
        if ((c.name == "run" || c.name == "cursor") && Number(c.args.back()) < 0)
            return fail("a negative duration");
        out.commands.push_back(std::move(c));
    }
    return true;
}

// Walks the commands in order because a `step` affects only those after it: `run 1`, `step 20`,
// `run 1` gives 25 + 50 = 75 frames.
int CountFrames(const Scenario& s) {
    uint32_t step = 40;
    int frames = 0;
    for (const Command& c : s.commands) {
        if (c.name == "step") step = static_cast<uint32_t>(Number(c.args[0]));
        if (c.name == "run" || c.name == "cursor") frames += FramesFor(Number(c.args.back()), step);
    }
    return frames;
}

const std::string& CurrentCaption() {
    return g_caption;
}

void RunScenario(const Scenario& s, const ScenarioHooks& hooks) {
    uint32_t step = 40;
    // Where the settings window's cursor is, as the player sees it: it starts where the window puts
    // it and moves by 0.3 design units per unit of mouse movement, held to the design space.
    float cursorX = 310.0f, cursorY = 214.0f;
    g_caption.clear();
    Actions.stepMs = step;
    auto on = [](const Command& c, size_t i = 0) { return c.args[i] == "on"; };
    auto num = [](const Command& c, size_t i) { return static_cast<float>(Number(c.args[i])); };
    for (const Command& c : s.commands) {
        const std::string& n = c.name;
        if (n == "step") {
            step = static_cast<uint32_t>(Number(c.args[0]));
            Actions.stepMs = step;
        } else if (n == "caption") {
            g_caption = c.rest;
        } else if (n == "run") {
            for (int i = FramesFor(Number(c.args[0]), step); i > 0; --i)
                hooks.frame(step);
        } else if (n == "mouse") {
            sim::Mouse.dx = num(c, 0), sim::Mouse.dy = num(c, 1);
        } else if (n == "button") {
            sim::Mouse.leftButton = on(c);
        } else if (n == "pad") {
            sim::Pad.lookLeftRight = static_cast<int16_t>(num(c, 0));
            sim::Pad.lookUpDown = static_cast<int16_t>(num(c, 1));
        } else if (n == "aim") {
            // The pad's aim control; the host's weapon code takes its aim pose while it is held.
            sim::Pad.aim = on(c);
            if (sim::World.player != 0) sim::ControlOf(sim::World.player).aim = on(c);
        } else if (n == "look-behind") {
            sim::Pad.lookBehind = on(c);
        } else if (n == "look-left") {
            sim::Pad.lookLeft = on(c);
        } else if (n == "look-right") {
            sim::Pad.lookRight = on(c);
        } else if (n == "key") {
            sim::SetKeyHeld(KeyCode(c.args[0]), on(c, 1));
        } else if (n == "walk") {
            Actions.walkSpeed = num(c, 0);
            sim::Gait.speed = num(c, 0); // the host's walk or run animation
        } else if (n == "crouch") {
            sim::Gait.crouched = on(c);
            NoteCrouch(sim::GetU32(sim::map::kTimerMs()));
        } else if (n == "ini") {
            EditIniFile(c.args[0], c.args[1]);
            // The plug-in looks at Vantorel.ini four times a second of the system's clock while its
            // window is closed; the demo renders faster or slower than that, so it waits until the
            // next frame is sure to see the edit, whatever the machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } else if (n == "measure") {
            StartMeasuring(c.rest);
        } else if (n == "weapon") {
            // The player picks the weapon of that slot (the demo gives each slot the weapon type of
            // the same number).
            const auto slot = static_cast<int8_t>(Number(c.args[0]));
            if (sim::World.player != 0) sim::SetWeapon(sim::World.player, slot, slot);
        } else if (n == "zoom") {
            sim::CameraNext.zoom = num(c, 0);
        } else if (n == "vehicle-zoom") {
            sim::CameraNext.vehicleZoomWord = static_cast<uint16_t>(Number(c.args[0]));
        } else if (n == "cutscene") {
            // The host takes the camera over for a cut-scene (its special camera mode 7) and gives
            // it back (its ordinary follow camera, 4).
            sim::CameraNext.mode = static_cast<uint16_t>(on(c) ? 7 : 4);
        } else if (n == "controls") {
            // The player picks the game's control configuration in its options: the classic one sets
            // the host's mode byte.
            sim::SetHostModeByte(c.args[0] == "classic" ? 1 : 0);
        } else if (n == "edit-fov") {
            // Another program changes the field of view in the settings file between two frames.
            EditSettingsFieldOfView(num(c, 0));
        } else if (n == "enter-vehicle") {
            EnterCar();
        } else if (n == "leave-vehicle") {
            Actions.driveSpeed = 0, Actions.driveTurn = 0;
            LeaveCar();
        } else if (n == "drive") {
            Actions.driveSpeed = num(c, 0);
            Actions.driveTurn = c.args.size() > 1 ? num(c, 1) : 0.0f;
        } else if (n == "cursor") {
            const float tx = std::clamp(num(c, 0), 0.0f, 640.0f), ty = std::clamp(num(c, 1), 0.0f, 448.0f);
            const float savedDx = sim::Mouse.dx, savedDy = sim::Mouse.dy;
            for (int left = FramesFor(Number(c.args[2]), step); left > 0; --left) {
                sim::Mouse.dx = (tx - cursorX) / static_cast<float>(left) / 0.3f;
                sim::Mouse.dy = -(ty - cursorY) / static_cast<float>(left) / 0.3f;
                cursorX = std::clamp(cursorX + sim::Mouse.dx * 0.3f, 0.0f, 640.0f);
                cursorY = std::clamp(cursorY - sim::Mouse.dy * 0.3f, 0.0f, 448.0f);
                hooks.frame(step);
            }
            sim::Mouse.dx = savedDx, sim::Mouse.dy = savedDy;
        }
    }
}

} // namespace demo
