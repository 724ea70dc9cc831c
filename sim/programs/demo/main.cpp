// The simulated host session: lays the host image, loads the plug-in as the host's loader would and
// runs a scripted session. By default that is the demo (run.cpp and the rest of this folder): the rendered
// session with its frames, video, trace and plot in out/demo/. With --mode-trace it is the text trace below:
// a per-frame table of what the host sees of the mode controller, the settings window and the weapon
// animations.
//
// Run the mode trace in a folder of its own (--out FOLDER): the plug-in keeps its settings file,
// Vantorel.cfg, in the folder the host runs in.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "kit/host_call.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/plugin_chord.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/host/winapi.h"
#include "sim/programs/demo/run.h"
#include "sim/programs/demo/weapon_trace.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/input.h"
#include "sim/world/models.h"
#include "sim/world/weapons.h"

namespace {

constexpr const char* kSettingsFile = "Vantorel.cfg";
constexpr float kHostFieldOfView = 70.0f; // what the host itself passes to its field-of-view routine

// One step of the script: what the host and the player do before the frame runs.
struct Step {
    const char* note;
    sim::CameraWrites camera;
    int modeByte = -1;  // -1: unchanged
    int inVehicle = -1; // -1: unchanged
    float editFov = 0;  // nonzero: another program writes this field of view into the settings file
};

const Step kScript[] = {
    {"the host starts; the settings file is created", {}},
    {"", {}},
    {"the player zooms all the way out", {.zoom = 4.0f}},
    {"and back to the nearest: first-person mode comes on", {.zoom = 1.0f}},
    {"zooms one step out: the mode stays", {.zoom = 2.0f}},
    {"", {}},
    {"a cut-scene takes the camera over (mode 7): suspended", {.mode = 7}},
    {"the cut-scene moves the host's zoom", {.zoom = 3.0f}},
    {"", {}},
    {"the cut-scene ends: resumed, zoom as the host left it", {.mode = 4}},
    {"another program sets the field of view to 90 in the file", {}, -1, -1, 90.0f},
    {"zoomed all the way out: the mode is left, zoom back to 1.0", {.zoom = 4.0f}},
    {"", {}},
    {"out again", {.zoom = 4.0f}},
    {"and in: the mode comes on with the file's field of view", {.zoom = 1.0f}},
    {"the host sets its mode byte: the mode is left and stays off", {}, 1},
    {"", {.zoom = 4.0f}},
    {"the mode byte is cleared; the player gets into a vehicle",
     {.zoom = 1.0f, .vehicleZoomWord = 0x40A0},
     0,
     1},
    {"the vehicle camera is cycled to its first setting", {.vehicleZoomWord = 0}},
    {"", {}},
    {"and on to the next: the mode is left", {.vehicleZoomWord = 0x40C0}},
    {"", {}},
};

bool ModeOn() {
    return sim::GetU8(sim::map::kCameraSkipSite) == 0xE9;
}

float FovReceived(int site) {
    vt::CallCdecl<float>(sim::Pieces.fov[site], kHostFieldOfView);
    float f;
    std::memcpy(&f, &sim::Routines.fovRoutine.args[0], 4);
    return f;
}

bool SpecialCamera() {
    const uint16_t m = sim::CameraMode();
    return sim::GetU8(sim::CameraAddress() + sim::cam::kUsable) == 0 || m == 7 || m == 8 || m == 34;
}

long FileSize(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

void EditFieldOfView(float fov) {
    std::FILE* f = std::fopen(kSettingsFile, "r+b");
    if (f == nullptr) return;
    std::fseek(f, 8, SEEK_SET);
    std::fwrite(&fov, 4, 1, f);
    std::fclose(f);
}

// The settings window: opened with Alt+B, the mouse moves its cursor onto the mouse sensitivity
// track and drags it; the open window is saved as settings_window.png.
struct WindowStep {
    const char* note;
    bool chord;
    float dx, dy;
    bool button;
};

const WindowStep kWindowScript[] = {
    {"Alt+B: the settings window opens", true, 0, 0, false},
    {"the mouse moves the cursor, not the view", false, -400, 300, false},
    {"", false, -300, 113.33334f, false},
    {"pressed on the mouse sensitivity track", false, 0, 0, true},
    {"dragged to the right", false, 150, 0, true},
    {"released", false, 0, 0, false},
};

float FileFloat(long at) {
    float f = 0;
    std::FILE* file = std::fopen(kSettingsFile, "rb");
    if (file == nullptr) return f;
    std::fseek(file, at, SEEK_SET);
    if (std::fread(&f, 4, 1, file) != 1) f = 0;
    std::fclose(file);
    return f;
}

void RunWindowScript() {
    sim::SetPlayerInVehicle(false);
    std::printf("\n%5s %6s %9s %6s %s\n", "frame", "window", "cursor", "mouse",
                "(mouse: the sensitivity in the file)");
    for (const WindowStep& step : kWindowScript) {
        sim::HoldChord(step.chord);
        sim::Mouse = {step.button, step.dx, step.dy};
        sim::RunFrame(16);
        const bool open = !sim::Render.draws.empty();
        char cursor[32] = "-";
        if (open)
            std::snprintf(cursor, sizeof cursor, "%.0f,%.0f", double(sim::Render.draws.back().left),
                          double(sim::Render.draws.back().top));
        std::printf("%5u %6s %9s %6.2f %s\n", sim::Frames.frame, open ? "open" : "closed", cursor,
                    double(FileFloat(20)), step.note);
    }
    sim::ReleaseAllKeys();
    sim::Mouse = {};
    std::printf("the open window: %s\n",
                sim::WriteFramebufferPng("settings_window.png") ? "settings_window.png" : "(not saved)");
}

} // namespace

static int ModeTrace(int argc, char** argv) {
    int edition = sim::kEdition10;
    std::string folder;
    if (const int status = demo::ModeTraceOptions(argc, argv, edition, folder); status >= 0) return status;
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || chdir(folder.c_str()) != 0) {
            std::fprintf(stderr, "cannot make or enter the folder %s\n", folder.c_str());
            return 1;
        }
    }

    std::remove(kSettingsFile);
    sim::WriteTestAnimationFile();
    sim::Session session(edition);
    if (!session.Loaded()) {
        std::fprintf(stderr, "could not load the plug-in: %s\n", session.Error());
        return 1;
    }
    vt::CallCdecl<void>(sim::Pieces.animSetup); // the host's animation set-up, at its start
    const uint32_t cameraSite = sim::map::kCameraProcessSite();
    const uint32_t target = cameraSite + 5 + sim::GetU32(cameraSite + 1);
    std::printf("host edition %s, plug-in loaded; camera site calls 0x%08X (%s)\n",
                edition == sim::kEdition11 ? "1.1" : "1.0", target,
                target >= 0x400000 && target < 0xA00000 ? "the host" : "the plug-in");
    sim::ReadyGraphics(); // the plug-in makes the window's pictures
    std::printf("settings file before the first frame: %s\n",
                FileSize(kSettingsFile) < 0 ? "none" : "present");
    std::printf(
        "'resume' is what the host can tell: the mode went off while the host had the camera, and the\n"
        "camera is still the host's. fov: what the host's routine receives at the four sites when\n"
        "the host passes %.0f.\n\n",
        kHostFieldOfView);
    std::printf("%5s %7s %6s %6s %5s %6s %4s %4s %3s %-23s %s\n", "frame", "time_ms", "active", "resume",
                "zoom", "vword", "cam", "byte", "veh", "fov (sites 1..4)", "");
    bool wasOn = false, resume = false;
    for (const Step& step : kScript) {
        if (step.modeByte >= 0) sim::SetHostModeByte(static_cast<uint8_t>(step.modeByte));
        if (step.inVehicle >= 0) sim::SetPlayerInVehicle(step.inVehicle != 0);
        if (step.editFov != 0) EditFieldOfView(step.editFov);
        sim::CameraNext = step.camera;
        sim::RunFrame(16);
        const bool on = ModeOn();
        resume = SpecialCamera() && (resume || (wasOn && !on));
        wasOn = on;
        char fov[32];
        std::snprintf(fov, sizeof fov, "%.0f %.0f %.0f %.0f", FovReceived(0), FovReceived(1), FovReceived(2),
                      FovReceived(3));
        std::printf("%5u %7u %6d %6d %5.1f 0x%04X %4u %4u %3u %-23s %s\n", sim::Frames.frame,
                    sim::GetU32(sim::map::kTimerMs()), on ? 1 : 0, resume ? 1 : 0, double(sim::CameraZoom()),
                    sim::VehicleZoomWord(), sim::CameraMode(), sim::GetU8(sim::ModeByteAddress()),
                    sim::GetU8(sim::World.player + sim::kCharacterInVehicle), fov, step.note);
        if (sim::Frames.frame == 1)
            std::printf("      settings file now: %ld bytes\n", FileSize(kSettingsFile));
    }
    sim::RunWeaponDemo();
    RunWindowScript();
    sim::DestroyGroupTable(); // the host's shutdown: its group table first
    sim::ShutDownHost();
    std::printf("\nsettings file at the end: %ld bytes\n", FileSize(kSettingsFile));
    return 0;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--mode-trace") == 0) return ModeTrace(argc, argv);
    return demo::Main(argc, argv);
}
