#include "sim/programs/demo/run.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/host_call.h"
#include "kit/mode_state.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/plugin_symbols.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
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

namespace demo {

namespace {

// What the host and the plug-in leave in the host's working folder besides the recorder's outputs.
constexpr const char* kSettingsFile = "Vantorel.cfg";
const std::vector<Recorder::HostFile> kHostFiles = {
    {"settings the session ended with", kSettingsFile},
    {"the plug-in's log", "Vantorel.log"},
    {"the animation file the host read", "ANIM/FPS.IFP"},
};

struct Options {
    int edition = sim::kEdition10;
    std::string scenarioFile;
    std::string folder = "out/demo";
    int pngEvery = 10;
};

void Usage() {
    std::printf(
        "usage: vantorel-sim [--scenario FILE] [--out FOLDER] [--png-every N] [--edition 1.0|1.1]\n"
        "       vantorel-sim --mode-trace [--edition 1.0|1.1]\n"
        "  Runs the built-in session (or the scenario FILE, see docs/demo.md) in the simulated host with\n"
        "  the plug-in loaded and writes frames, a video, a trace and a plot to FOLDER (out/demo).\n"
        "  --mode-trace prints the mode controller's text trace instead, into the current folder.\n");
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

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        const int edition = EditionOption(argc, argv, i);
        if (edition > 0)
            o.edition = edition;
        else if (edition < 0)
            return Usage(), false;
        else if (a == "--scenario" && value(o.scenarioFile))
            continue;
        else if (a == "--out" && value(o.folder))
            continue;
        else if (a == "--png-every" && value(v) && std::atoi(v.c_str()) > 0)
            o.pngEvery = std::atoi(v.c_str());
        else if (a == "--help" || a == "-h")
            return Usage(), false;
        else {
            std::fprintf(stderr, "unknown or incomplete option: %s\n", a.c_str());
            Usage();
            return false;
        }
    }
    return true;
}

// The plug-in's own state the trace names (view kind, window); absent symbols read as unknown.
struct PluginView {
    const vt::ModeStateBlock* mode = nullptr;
    const uint8_t* windowOpen = nullptr;
};

const char* ViewName(const PluginView& p) {
    if (p.mode == nullptr) return "?";
    switch (p.mode->viewKind) {
    case vt::OnFoot:
        return "on-foot";
    case vt::Animated:
        return "animated";
    case vt::InVehicle:
        return "in-vehicle";
    default:
        return "none";
    }
}

const char* ViewLabel(const char* view) {
    if (std::strcmp(view, "on-foot") == 0) return "on foot";
    if (std::strcmp(view, "in-vehicle") == 0) return "in vehicle";
    if (std::strcmp(view, "animated") == 0) return "animated";
    return "-";
}

// First-person mode as the host sees it: the plug-in's camera skip jump is in the host's code.
bool FirstPersonOn(const PluginView& p) {
    if (p.mode != nullptr) return p.mode->active;
    return sim::GetU8(sim::map::kCameraSkipSite) == 0xE9;
}

} // namespace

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
    if (!ParseOptions(argc, argv, o)) return 2;

    std::string text = BuiltInScenario(), name = "built-in session";
    if (!o.scenarioFile.empty()) {
        std::ifstream in(o.scenarioFile);
        if (!in) {
            std::fprintf(stderr, "cannot read the scenario file %s\n", o.scenarioFile.c_str());
            return 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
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
    o.folder = std::filesystem::absolute(o.folder).lexically_normal().string();
    const std::string plugin = std::filesystem::absolute(sim::DefaultPluginPath()).string();
    // The host's working folder: the plug-in keeps its settings file there (the session starts from
    // the defaults) and the host reads its animation file from there.
    if (chdir(o.folder.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", o.folder.c_str());
        return 1;
    }
    std::filesystem::remove(kSettingsFile);
    sim::WriteTestAnimationFile();

    sim::Session session(o.edition, plugin.c_str());
    if (!session.Loaded()) {
        std::fprintf(stderr, "could not load the plug-in: %s\n", session.Error());
        return 1;
    }
    vt::CallCdecl<void>(sim::Pieces.animSetup); // the host's animation set-up, at its start
    SetUpWorld();
    // The view kind and whether the window is open are not visible in host memory: the plug-in's own
    // variables, found by name.
    PluginView pv;
    pv.mode = reinterpret_cast<const vt::ModeStateBlock*>(
        sim::PluginVariable(session.Handle(), sim::kModeStateSymbol));
    pv.windowOpen = reinterpret_cast<const uint8_t*>(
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
                o.folder.c_str());
    std::fflush(stdout);
    uint32_t firstStep = 40;
    for (const Command& c : scenario.commands)
        if (c.name == "step") {
            firstStep = static_cast<uint32_t>(std::atoi(c.args[0].c_str()));
            break;
        } else if (c.name == "run" || c.name == "cursor") {
            break;
        }
    Recorder recorder({o.folder, o.pngEvery, static_cast<int>(std::lround(1000.0 / firstStep)), total});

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
        r.mode = FirstPersonOn(pv) ? "first-person" : "host";
        r.view = ViewName(pv);
        r.window = pv.windowOpen == nullptr ? "?" : (*pv.windowOpen != 0 ? "open" : "closed");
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
        Measure(r.timeMs, r.height, r.rightUp);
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
    if (!measured.empty()) std::printf("Measured (trace.csv's cam_height_m and roll_deg):\n");
    for (const std::string& line : measured)
        std::printf("%s\n", line.c_str());
    return finished ? 0 : 1;
}

} // namespace demo
