#include "sim/programs/demo/run.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/host_call.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/plugin_symbols.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/programs/arguments.h"
#include "sim/programs/demo/canvas.h"
#include "sim/programs/demo/host_side.h"
#include "sim/programs/demo/measure.h"
#include "sim/programs/demo/recorder.h"
#include "sim/programs/demo/scenario.h"
#include "sim/programs/demo/viewer.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/input.h"
#include "sim/world/models.h"
#include "sim/world/skeleton.h"

namespace demo {

namespace {

// What the host and the plug-in leave in the host's working folder besides the recorder's outputs.
constexpr const char* kSettingsFile = "Vantorel.cfg";
constexpr const char* kIniFile = "Vantorel.ini";
const std::vector<Recorder::HostFile> kHostFiles = {
    {"settings the session ended with", kSettingsFile},
    {"values beyond the record the session ended with", kIniFile},
    {"the plug-in's log", "Vantorel.log"},
    {"the animation file the host read", "ANIM/FPS.IFP"},
};

struct Options {
    int edition = sim::kEdition10;
    std::string scenarioFile;
    std::string folder = "out/demo";
    int pngEvery = 10;
};

} // namespace

void Usage(std::FILE* to) {
    std::fputs(
        "usage: vantorel-sim [--scenario FILE] [--out FOLDER] [--png-every N] [--edition 1.0|1.1]\n"
        "       vantorel-sim --mode-trace [--out FOLDER] [--edition 1.0|1.1]\n"
        "  Runs the built-in session (or the scenario FILE, see docs/demo.md) in the simulated host with\n"
        "  the plug-in loaded and writes frames, a video, a trace and a plot to FOLDER (out/demo).\n"
        "  --png-every N keeps every N-th frame as PNG (10 by default) and the last under each caption.\n"
        "  --mode-trace prints the mode controller's text trace instead; the files of its session go to\n"
        "  FOLDER (the current folder by default).\n",
        to);
}

namespace {

// The value after an option at argv[i] (i moves to it); "" with a message when there is none.
std::string OptionValue(int argc, char** argv, int& i, const char* what) {
    if (i + 1 < argc && argv[i + 1][0] != '\0') return argv[++i];
    std::fprintf(stderr, "%s needs %s\n", argv[i], what);
    return "";
}

} // namespace

int EditionOption(int argc, char** argv, int& i) {
    const std::string a = argv[i];
    std::string value;
    if (a == "--edition" && i + 1 < argc)
        value = argv[++i];
    else if (a.rfind("--edition=", 0) == 0)
        value = a.substr(10);
    else if (a != "--edition")
        return 0;
    if (value == "1.0") return sim::kEdition10;
    if (value == "1.1") return sim::kEdition11;
    std::fprintf(stderr, "--edition takes 1.0 or 1.1%s%s\n", value.empty() ? "" : ", not ", value.c_str());
    return -1;
}

namespace {

// -1 when the demo is to run with the options read, else the status to end with: 0 after --help,
// 2 after a mistake, which is named (with the usage).
int ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const int edition = EditionOption(argc, argv, i);
        if (edition > 0) {
            o.edition = edition;
            continue;
        }
        if (a == "--help" || a == "-h") return Usage(stdout), 0;
        std::string v;
        long every = 0;
        if (edition < 0) {
            // named by EditionOption
        } else if (a == "--scenario") {
            o.scenarioFile = v = OptionValue(argc, argv, i, "a scenario FILE");
        } else if (a == "--out") {
            o.folder = v = OptionValue(argc, argv, i, "a FOLDER");
        } else if (a == "--png-every") {
            v = OptionValue(argc, argv, i, "a number N (every N-th frame is kept)");
            if (!v.empty() && !sim::WholeNumber(v, 1, every)) {
                std::fprintf(stderr, "%s\n", sim::CountMistake("--png-every", v, 1).c_str());
                v.clear();
            }
            o.pngEvery = static_cast<int>(every);
        } else {
            std::fprintf(stderr, "unknown option: %s\n", a.c_str());
        }
        if (v.empty()) return Usage(stderr), 2;
    }
    return -1;
}

} // namespace

int ModeTraceOptions(int argc, char** argv, int& edition, std::string& folder) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const int named = EditionOption(argc, argv, i);
        if (named > 0) {
            edition = named;
            continue;
        }
        if (a == "--help" || a == "-h") return Usage(stdout), 0;
        if (named == 0 && a == "--mode-trace") continue;
        if (named == 0 && a == "--out") {
            folder = OptionValue(argc, argv, i, "a FOLDER");
            if (!folder.empty()) continue;
        } else if (named == 0) {
            std::fprintf(stderr,
                         "--mode-trace runs a script of its own and takes only --edition and --out, not %s\n",
                         a.c_str());
        }
        return Usage(stderr), 2;
    }
    return -1;
}

namespace {

// What the host sees of first-person mode: the plug-in's camera skip jump in the host's code.
bool FirstPersonOn() {
    return sim::GetU8(sim::map::kCameraSkipSite) == 0xE9;
}

// The host's status codes of a character, and the host's animations, with which the host's own
// animation of the character carries the view: in a vehicle and on foot.
constexpr int32_t kStatusVehicleAnimated = 51;
constexpr int32_t kVehicleAnimations[] = {134, 81, 79};
constexpr int32_t kStatusFootAnimated[] = {36, 37, 39, 48, 49, 50, 52, 56};
constexpr int32_t kFootAnimation = 154;

// The view first-person mode gives the player, from what the host holds: none while the mode is off;
// in a vehicle or on foot by the character's in-vehicle flag; animated while the host's own animation
// of the character carries the view.
const char* ViewName() {
    const uint32_t player = sim::World.player;
    if (!FirstPersonOn() || player == 0) return "none";
    const int32_t status = static_cast<int32_t>(sim::GetU32(player + sim::kCharacterStatus));
    const uint32_t clump = sim::GetU32(player + sim::kCharacterModel);
    const auto playing = [clump](int32_t id) { return clump != 0 && sim::AssociationById(clump, id) != 0; };
    if (sim::GetU8(player + sim::kCharacterInVehicle) != 0) {
        bool animated = status == kStatusVehicleAnimated;
        for (int32_t id : kVehicleAnimations)
            animated = animated || playing(id);
        return animated ? "animated" : "in-vehicle";
    }
    for (int32_t s : kStatusFootAnimated)
        if (status == s) return "animated";
    return playing(kFootAnimation) ? "animated" : "on-foot";
}

const char* ViewLabel(const char* view) {
    if (std::strcmp(view, "on-foot") == 0) return "on foot";
    if (std::strcmp(view, "in-vehicle") == 0) return "in vehicle";
    if (std::strcmp(view, "animated") == 0) return "animated";
    return "-";
}

} // namespace

// Both mode names are padded to 12 characters, so the view after them stays in place as the mode
// changes. The window is mentioned only when it is known to be open; closed and unknown look the
// same here.
void DrawBar(Canvas& out, int top, const TraceRow& r) {
    out.FillRect(0, top, out.Width(), out.Height(), {24, 26, 30, 255});
    out.Text(8, static_cast<float>(top) + 5, r.caption, {255, 236, 170, 255}, 1.3f);
    char status[200];
    std::snprintf(status, sizeof status, "t %6.2f s   %s   view: %s   yaw %7.1f   pitch %6.1f   FOV %6.1f%s",
                  r.timeMs / 1000.0, std::strcmp(r.mode, "host") == 0 ? "host camera " : "first person",
                  ViewLabel(r.view), static_cast<double>(r.yaw), static_cast<double>(r.pitch),
                  static_cast<double>(r.fov), std::strcmp(r.window, "open") == 0 ? "   window open" : "");
    out.Text(8, static_cast<float>(top) + 22, status, {200, 210, 220, 255}, 1.0f);
}

int Main(int argc, char** argv) {
    Options o;
    if (const int status = ParseOptions(argc, argv, o); status >= 0) return status;

    std::string text = BuiltInScenario(), name = "built-in session";
    if (!o.scenarioFile.empty()) {
        std::error_code error;
        if (std::filesystem::is_directory(o.scenarioFile, error)) {
            std::fprintf(stderr, "cannot read the scenario file %s: it is a folder\n",
                         o.scenarioFile.c_str());
            return 2;
        }
        std::FILE* in = std::fopen(o.scenarioFile.c_str(), "rb");
        if (in == nullptr) {
            std::fprintf(stderr, "cannot read the scenario file %s: %s\n", o.scenarioFile.c_str(),
                         std::strerror(errno));
            return 2;
        }
        text.clear();
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            text.append(buffer, n);
        std::fclose(in);
        name = std::filesystem::path(o.scenarioFile).filename().string();
    }
    Scenario scenario;
    std::string error;
    if (!ParseScenario(text, scenario, error)) {
        std::fprintf(stderr, "%s: %s\n", o.scenarioFile.empty() ? "built-in session" : o.scenarioFile.c_str(),
                     error.c_str());
        return 2;
    }

    std::filesystem::create_directories(o.folder);
    // The folder as the player named it, for what the demo prints; the absolute one to work in.
    std::string shown = std::filesystem::path(o.folder).lexically_normal().string();
    if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    o.folder = std::filesystem::absolute(o.folder).lexically_normal().string();
    const std::string plugin = std::filesystem::absolute(sim::DefaultPluginPath()).string();
    // The host's working folder: the plug-in keeps its settings files there (the session starts from
    // the defaults, whatever an earlier session left) and the host reads its animation file from there.
    if (chdir(o.folder.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", o.folder.c_str());
        return 1;
    }
    std::filesystem::remove(kSettingsFile);
    std::filesystem::remove(kIniFile);
    sim::WriteTestAnimationFile();

    sim::Session session(o.edition, plugin.c_str());
    if (!session.Loaded()) {
        std::fprintf(stderr, "could not load the plug-in: %s\n", session.Error());
        return 1;
    }
    vt::CallCdecl<void>(sim::Pieces.animSetup); // the host's animation set-up, at its start
    SetUpWorld();
    // Whether the window is open is not visible in host memory: the plug-in's own flag, found by name
    // (unknown when it cannot be found).
    const auto* windowOpen = reinterpret_cast<const uint8_t*>(
        sim::PluginVariable(session.Handle(), sim::kSettingsWindowOpenSymbol));

    const int w = static_cast<int>(sim::GetU32(sim::ScreenAddress() + 12));
    const int h = static_cast<int>(sim::GetU32(sim::ScreenAddress() + 16));
    Canvas out(w, h + kBarHeight);
    sim::ReadyGraphics(); // the plug-in makes the window's pictures
    DrawWorldEachFrame(true);

    const int total = CountFrames(scenario);
    std::printf("Vantorel demo: %s, host edition %s, %d frames of %dx%d (the host's %dx%d screen over a "
                "caption band) into %s\n",
                name.c_str(), o.edition == sim::kEdition11 ? "1.1" : "1.0", total, w, h + kBarHeight, w, h,
                shown.c_str());
    std::fflush(stdout);
    uint32_t firstStep = 40;
    for (const Command& c : scenario.commands)
        if (c.name == "step") {
            firstStep = static_cast<uint32_t>(std::atoi(c.args[0].c_str()));
            break;
        } else if (c.name == "run" || c.name == "cursor") {
            break;
        }
    Recorder recorder(
        {o.folder, shown, o.pngEvery, static_cast<int>(std::lround(1000.0 / firstStep)), total});

    const auto started = std::chrono::steady_clock::now();
    const uint32_t hostStartMs = sim::GetU32(sim::map::kTimerMs());
    float yawUnwrapped = 0;
    bool firstRow = true;
    ScenarioHooks hooks;
    hooks.frame = [&](uint32_t stepMs) {
        sim::RunFrame(stepMs);
        TraceRow r{};
        r.frame = sim::Frames.frame - 1;
        r.timeMs = sim::GetU32(sim::map::kTimerMs());
        r.mode = FirstPersonOn() ? "first-person" : "host";
        r.view = ViewName();
        r.window = windowOpen == nullptr ? "?" : (*windowOpen != 0 ? "open" : "closed");
        for (int i = 0; i < 3; ++i) {
            r.camera[i] = sim::GetF32(sim::map::kCamera + sim::cam::kPosition + 4 * i);
            r.look[i] = sim::GetF32(sim::map::kCamera + sim::cam::kLookDirection + 4 * i);
        }
        // Yaw: 0 looks along +Y, positive turns left; unwrapped from frame to frame.
        const float yaw = std::atan2(-r.look[0], r.look[1]) * 57.295776f;
        if (firstRow)
            yawUnwrapped = yaw;
        else
            yawUnwrapped += std::remainder(yaw - yawUnwrapped, 360.0f);
        firstRow = false;
        r.yaw = yawUnwrapped;
        r.pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, r.look[2]))) * 57.295776f;
        r.fov = HostFieldOfView();
        // The camera's height over the character (its origin, at the hips) and its roll: the upward
        // part of its right row (the host keeps the row negated).
        if (sim::World.player != 0)
            r.height = r.camera[2] - sim::GetF32(sim::World.player + kObjectMatrix + 48 + 8);
        r.rightUp = -sim::GetF32(sim::map::kCamera + sim::cam::kMatrix + 8);
        r.roll = std::asin(std::fmax(-1.0f, std::fmin(1.0f, r.rightUp))) * 57.295776f;
        Measure(r.timeMs, r.height, r.rightUp, std::strcmp(r.view, "in-vehicle") == 0);
        r.caption = CurrentCaption();
        out.Paste(reinterpret_cast<const uint8_t*>(sim::FramebufferPixels()), sim::FramebufferWidth(),
                  sim::FramebufferHeight(), 0, 0);
        DrawBar(out, h, r);
        recorder.Add(out, r);
    };
    RunScenario(scenario, hooks);
    const double hostSeconds = (sim::GetU32(sim::map::kTimerMs()) - hostStartMs) / 1000.0;
    DrawWorldEachFrame(false);
    sim::ShutDownHost();
    sim::DestroyGroupTable(); // the host's shutdown: its group table first
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const bool finished = recorder.Finish(name, hostSeconds, seconds, kHostFiles);
    const std::vector<std::string> measured = MeasuredLines();
    if (!measured.empty())
        std::printf("Measured (trace.csv's cam_height_m and roll_deg; sway: the camera's height over the "
                    "character, peak to peak):\n");
    for (const std::string& line : measured)
        std::printf("%s\n", line.c_str());
    return finished ? 0 : 1;
}

} // namespace demo
