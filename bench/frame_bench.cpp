// What the plug-in costs the host per frame, measured on the plug-in exactly as the host loads it.
//
// For each situation (mode off, on foot, in a vehicle, window open) the same host frames run with
// and without the plug-in; the plug-in's handlers cost the difference, less the settings file's
// work, which is measured on its own: in a quiet frame (nothing changed) it is the drawing call with
// the window closed, with and without the plug-in; in a frame with an edit (a slider dragged, so the
// record changes every frame) it is that plus what the drawing call with the window open costs more
// while the slider is dragged than while the cursor only moves. The file replacements over 10,000
// quiet frames are counted. The time spent inside the host's own 2D and text routines, which the window
// calls, is shown beside the handlers. The host's own frame is printed beside them. Medians over many frames.
// Heap allocations made by the plug-in's code after start-up are counted too.
//
// Usage: vantorel-frame-bench [frames per situation]
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "kit/host_call.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/world/input.h"
#include "sim/world/models.h"
#include "sim/draw/render.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/world/weapons.h"
#include "sim/host/winapi.h"

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

namespace {

uintptr_t g_pluginBegin = 0, g_pluginEnd = 0;
long g_pluginAllocations = 0;

void CountCaller(void* returnAddress) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(returnAddress);
    if (a >= g_pluginBegin && a < g_pluginEnd) ++g_pluginAllocations;
}

} // namespace

// Every allocation of the process passes here; those called from the plug-in's code are counted.
extern "C" void* malloc(size_t n) {
    CountCaller(__builtin_return_address(0));
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t m) {
    CountCaller(__builtin_return_address(0));
    return __libc_calloc(n, m);
}
extern "C" void* realloc(void* p, size_t n) {
    CountCaller(__builtin_return_address(0));
    return __libc_realloc(p, n);
}

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The table covers the first four; SliderDragged is only measured for the settings file's work.
enum Situation { ModeOff, OnFoot, InVehicle, WindowOpen, SliderDragged, kSituations };
constexpr int kTableSituations = SliderDragged;
const char* const kNames[kSituations] = {"mode off", "on foot", "in a vehicle", "window open",
                                         "slider dragged"};

// Puts the host into a situation, through the host's camera, character and keys only.
void Prepare(Situation s) {
    sim::ReleaseAllKeys();
    sim::SetPlayerInVehicle(false);
    sim::SetWeapon(sim::World.player, 0, 2);
    for (int i = 0; i < 3; ++i)
        sim::RunFrame(16);
    if (s == OnFoot || s == WindowOpen) {
        sim::CameraNext.zoom = 4.0f;
        sim::RunFrame(16);
        sim::CameraNext.zoom = 1.0f;
        sim::RunFrame(16);
    }
    if (s == InVehicle) {
        sim::SetPlayerInVehicle(true);
        sim::CameraNext.vehicleZoomWord = 0;
        sim::RunFrame(16);
    }
    if (s == WindowOpen || s == SliderDragged) {
        sim::SetKeyHeld(18, true);
        sim::SetKeyHeld(66, true);
        sim::RunFrame(16);
    }
    for (int i = 0; i < 20; ++i)
        sim::RunFrame(16);
    if (s == SliderDragged) {
        // The window's cursor to the top-left corner, then onto the mouse sensitivity track, pressed.
        sim::Mouse = {false, -1e5f, 1e5f};
        sim::RunFrame(16);
        sim::Mouse = {true, 300.0f, -300.0f};
        sim::RunFrame(16);
    }
}

struct Costs {
    double beforeDrawing; // the host's input, camera, character and weapon calls
    double drawing;       // the drawing call
    double hostDrawing;   // time inside the host's 2D and text routines (called by the window)
};

Costs Measure(Situation s, int frames) {
    std::vector<double> beforeDrawing, drawing, hostDrawing;
    for (int i = 0; i < frames; ++i) {
        sim::ResetHostDrawingNs();
        if (s == SliderDragged) {
            sim::Mouse = {true, i % 2 == 0 ? 10.0f : -10.0f, 0.0f}; // the knob moves every frame
        } else {
            sim::Mouse.dx = float(i % 7) - 3.0f;
            sim::Mouse.dy = float(i % 5) - 2.0f;
        }
        sim::Pad.lookLeftRight = (i % 11) - 5;
        sim::RunFrame(16);
        const sim::FrameTimings& t = sim::LastFrameTimings;
        beforeDrawing.push_back(t.input + t.camera + t.characters + t.weapons);
        drawing.push_back(t.drawing);
        hostDrawing.push_back(sim::HostDrawingNs());
    }
    return {Median(beforeDrawing), Median(drawing), Median(hostDrawing)};
}

void Setup() {
    sim::SetPixelDrawing(false);
    sim::WriteTestAnimationFile();
    sim::ReadyGraphics();
}

void FindPlugin() {
    Dl_info info{};
    void* h = dlopen(sim::DefaultPluginPath(), RTLD_NOW | RTLD_NOLOAD);
    void* symbol = h != nullptr ? dlsym(h, "_init") : nullptr;
    if (symbol != nullptr && dladdr(symbol, &info) != 0) {
        g_pluginBegin = reinterpret_cast<uintptr_t>(info.dli_fbase);
        g_pluginEnd = g_pluginBegin + 16u * 1024 * 1024; // far more than the library spans
    }
    if (h != nullptr) dlclose(h);
}

void InFolder(const char* base) {
    const std::filesystem::path dir = std::filesystem::path(base) / "vantorel-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
}

Costs Host(Situation s, int frames) {
    sim::LayHostImage(sim::kEdition10);
    Setup();
    Prepare(s);
    return Measure(s, frames);
}

// `replacements`, when given, receives the file replacements made over the measured frames.
Costs WithPlugin(Situation s, int frames, long* allocations, int* replacements = nullptr) {
    sim::Session session(sim::kEdition10);
    if (!session.Loaded()) {
        std::fprintf(stderr, "could not load the plug-in: %s\n", session.Error());
        std::exit(1);
    }
    FindPlugin();
    Setup();
    Prepare(s);
    const long before = g_pluginAllocations;
    const int replacedBefore = sim::MoveFileExACalls();
    const Costs c = Measure(s, frames);
    if (allocations != nullptr) *allocations = g_pluginAllocations - before;
    if (replacements != nullptr) *replacements = sim::MoveFileExACalls() - replacedBefore;
    g_pluginBegin = g_pluginEnd = 0;
    return c;
}

constexpr int kQuietFramesCounted = 10000;

// One table: every situation with the settings file in `folder`.
void Report(const std::filesystem::path& folder, int frames) {
    InFolder(folder.c_str());
    Costs host[kSituations], with[kSituations];
    long allocations[kSituations] = {};
    for (int s = 0; s < kTableSituations; ++s)
        host[s] = Host(Situation(s), frames);
    for (int s = 0; s < kSituations; ++s)
        with[s] = WithPlugin(Situation(s), frames, &allocations[s]);
    int replacements = 0;
    WithPlugin(ModeOff, kQuietFramesCounted, nullptr, &replacements);
    // The settings file in a quiet frame: the drawing call with the plug-in (file and chord) less the
    // host's own. With an edit: that and what dragging the slider adds to the open window's call.
    const double quiet = with[ModeOff].drawing - host[ModeOff].drawing;
    const double edited = quiet + with[SliderDragged].drawing - with[WindowOpen].drawing;
    // The window itself: the drawing call with the window open less the same with it closed.
    const double window = with[WindowOpen].drawing - with[OnFoot].drawing;
    std::printf("\nsettings file in %s: median per host frame over %d frames, microseconds\n", folder.c_str(),
                frames);
    std::printf("%-14s %12s %28s %24s %26s\n", "situation", "host frame", "plug-in handlers w/o file",
                "of which host drawing", "plug-in heap allocations");
    for (int s = 0; s < kTableSituations; ++s) {
        const double handlers =
            with[s].beforeDrawing - host[s].beforeDrawing + (s == WindowOpen ? window : 0.0);
        std::printf("%-14s %12.2f %28.2f %24.2f %26ld\n", kNames[s],
                    (host[s].beforeDrawing + host[s].drawing) / 1000, handlers / 1000,
                    with[s].hostDrawing / 1000, allocations[s]);
    }
    std::printf("settings file, quiet frame (nothing changed): %.2f us\n", quiet / 1000);
    std::printf("settings file, frame with an edit (slider dragged): %.2f us\n", edited / 1000);
    std::printf("whole drawing call while the slider is dragged (window, file and chord): %.2f us\n",
                with[SliderDragged].drawing / 1000);
    std::printf("settings file replacements over %d quiet frames: %d\n", kQuietFramesCounted, replacements);
}

} // namespace

// The same measurements with the settings file on disk (next to this program, in the build tree:
// the temporary folder may be in memory) and in memory (/dev/shm): on a disk the file system's
// work for a replace also cools the caches the next frame's handlers run in.
int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
    Report(std::filesystem::read_symlink("/proc/self/exe").parent_path(), frames);
    if (std::filesystem::is_directory("/dev/shm")) Report("/dev/shm", frames);
    return 0;
}
