// What the plug-in costs the host per frame, measured on the plug-in exactly as the host loads it.
//
// For each situation (mode off, on foot, in a vehicle, window open, a frame that enters first-person
// mode, one that leaves it) the same host frames run with and without the plug-in; the plug-in's handlers
// cost the difference, less the settings file's work, which is measured on its own: in a quiet frame (nothing
// changed) it is the drawing call with the window closed, with and without the plug-in; in a frame
// with an edit (a slider dragged, so the record changes every frame) it is that plus what the drawing
// call with the window open costs more while the slider is dragged than while the cursor only moves.
// The time spent inside the host's own 2D and text routines, which the window calls, is shown beside
// the handlers, and the host's own frame beside them. Medians over many frames. Heap allocations made
// by the plug-in's code after start-up are counted too (sim/host/plugin_imports.h), and so are the
// files it opens over 10,000 quiet frames. Entering and leaving are each printed again beside their
// floor: the system's calls over the host's code that writing the mode's places cannot do without,
// made by this program itself in the same run. The quiet frame is measured again with a
// player's Vantorel.ini beside the settings file.
//
// After them, the frames that follow a save as a player meets them: the settings file's work per frame
// over the 3 s after the plug-in saved the file (mean, at 60 frames a second, with the files opened),
// and beside the frame with an edit the least the system's calls of a save cost: one exclusive
// create, one write of a record, one replace and one attribute query, made by this program in the
// same folder.
//
// The same program runs the shared object on Linux and the DLL under a Windows loader (Wine), where
// the system's functions are Wine's: the figures to judge the settings file by.
//
// Usage: vantorel-frame-bench [frames per situation]
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>

#include "platform/winapi.h" // the simulator's stand-ins, which the plug-in calls here
#endif

#include "kit/host_call.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/layout.h"
#include "sim/host/os.h"
#include "sim/host/plugin_chord.h"
#include "sim/host/plugin_imports.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/host/winapi.h"
#include "sim/programs/arguments.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/input.h"
#include "sim/world/models.h"
#include "sim/world/weapons.h"

namespace {

template <typename F> F Replace(void* plugin, const char* name, F replacement) {
    return reinterpret_cast<F>(sim::ReplacePluginImport(plugin, name, reinterpret_cast<void*>(replacement)));
}

// The time the plug-in spends inside the system's functions a quiet frame calls: the settings file's
// attributes and the clock (the file's own work) and the key state (the window chord).
#define VT_STDCALL __attribute__((stdcall))
using GetAttributesEx = int(VT_STDCALL*)(const char*, int, void*);
using GetClock = void(VT_STDCALL*)(void*);
using GetKey = short(VT_STDCALL*)(int);
GetAttributesEx g_getAttributesEx = nullptr;
GetClock g_getClock = nullptr;
GetKey g_getKey = nullptr;
double g_attributesNs = 0, g_clockNs = 0, g_keyNs = 0;

int VT_STDCALL TimedGetAttributesEx(const char* name, int level, void* data) {
    const double t0 = sim::NowNs();
    const int result = g_getAttributesEx(name, level, data);
    g_attributesNs += sim::NowNs() - t0;
    return result;
}
void VT_STDCALL TimedGetClock(void* now) {
    const double t0 = sim::NowNs();
    g_getClock(now);
    g_clockNs += sim::NowNs() - t0;
}
short VT_STDCALL TimedGetKey(int key) {
    const double t0 = sim::NowNs();
    const short result = g_getKey(key);
    g_keyNs += sim::NowNs() - t0;
    return result;
}

void TimeSystemCalls(void* plugin) {
    g_getAttributesEx = Replace<GetAttributesEx>(plugin, "GetFileAttributesExA", &TimedGetAttributesEx);
    g_getClock = Replace<GetClock>(plugin, "GetSystemTimeAsFileTime", &TimedGetClock);
    g_getKey = Replace<GetKey>(plugin, "GetKeyState", &TimedGetKey);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The table covers the first six; SliderDragged is only measured for the settings file's work. In
// Entering every measured frame enters first-person mode on foot (two frames zoomed out before it,
// not measured, leave the mode and let the zoom back in enter it again); in Leaving every measured
// frame leaves it (a frame zoomed out and one zoomed in before it, not measured, enter it again).
enum Situation { ModeOff, OnFoot, InVehicle, WindowOpen, Entering, Leaving, SliderDragged, kSituations };
constexpr int kTableSituations = SliderDragged;
const char* const kNames[kSituations] = {"mode off",      "on foot",           "in a vehicle",
                                         "window open",   "entering the mode", "leaving the mode",
                                         "slider dragged"};

// Puts the host into a situation, through the host's camera, character and keys only.
void Prepare(Situation s) {
    sim::ReleaseAllKeys();
    sim::SetPlayerInVehicle(false);
    sim::SetWeapon(sim::World.player, 0, 2);
    for (int i = 0; i < 3; ++i)
        sim::RunFrame(16);
    if (s == OnFoot || s == WindowOpen || s == Entering || s == Leaving) {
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
        sim::HoldChord(true);
        sim::RunFrame(16);
    }
    for (int i = 0; i < 20; ++i)
        sim::RunFrame(16);
    // The settings file as a game running for a while leaves it: not written in the last seconds (a
    // file written that recently is read in every frame).
    std::error_code ignored;
    std::filesystem::last_write_time(
        "Vantorel.cfg", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1), ignored);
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
    double attributes;    // time inside the system's file attribute function (when timed)
    double clock;         // time inside the system's clock function (when timed)
    double keyState;      // time inside the system's key state function (when timed)
};

Costs Measure(Situation s, int frames) {
    std::vector<double> beforeDrawing, drawing, hostDrawing, attributes, clock, keyState;
    for (int i = 0; i < frames; ++i) {
        sim::ResetHostDrawingNs();
        g_attributesNs = g_clockNs = g_keyNs = 0;
        if (s == Entering) {
            for (int out = 0; out < 2; ++out) {
                sim::CameraNext.zoom = 4.0f;
                sim::RunFrame(16);
            }
            sim::CameraNext.zoom = 1.0f;
        }
        if (s == Leaving) {
            for (const float zoom : {4.0f, 1.0f}) {
                sim::CameraNext.zoom = zoom;
                sim::RunFrame(16);
            }
            sim::CameraNext.zoom = 4.0f;
        }
        if (s == SliderDragged) {
            sim::Mouse = {true, i % 2 == 0 ? 10.0f : -10.0f, 0.0f}; // the knob moves every frame
        } else {
            sim::Mouse.dx = float(i % 7) - 3.0f;
            sim::Mouse.dy = float(i % 5) - 2.0f;
        }
        sim::Pad.lookLeftRight = static_cast<int16_t>((i % 11) - 5);
        sim::RunFrame(16);
        const sim::FrameTimings& t = sim::LastFrameTimings;
        beforeDrawing.push_back(t.input + t.camera + t.characters + t.weapons);
        drawing.push_back(t.drawing);
        hostDrawing.push_back(sim::HostDrawingNs());
        attributes.push_back(g_attributesNs);
        clock.push_back(g_clockNs);
        keyState.push_back(g_keyNs);
    }
    return {Median(beforeDrawing), Median(drawing), Median(hostDrawing),
            Median(attributes),    Median(clock),   Median(keyState)};
}

void Setup() {
    sim::SetPixelDrawing(false);
    sim::WriteTestAnimationFile();
    sim::ReadyGraphics();
}

// A folder of this run's own in `base`, made and entered: another run at the same time (the other
// build's bench under Wine, another checkout's, both in /dev/shm) works in one of its own.
std::filesystem::path InFolder(const std::filesystem::path& base) {
    for (int n = 1;; ++n) {
        const std::filesystem::path dir = base / ("vantorel-bench-" + std::to_string(n));
        std::error_code taken;
        if (!std::filesystem::create_directory(dir, taken)) {
            if (taken && !std::filesystem::exists(dir))
                throw std::filesystem::filesystem_error("", dir, taken);
            continue;
        }
        std::filesystem::current_path(dir);
        return dir;
    }
}

Costs Host(Situation s, int frames) {
    sim::LayHostImage(sim::kEdition10);
    Setup();
    Prepare(s);
    return Measure(s, frames);
}

// `opens`, when given, receives the files the plug-in opened over the measured frames; the plug-in's
// calls of the system are timed then too.
Costs WithPlugin(Situation s, int frames, long* allocations, int* opens = nullptr) {
    sim::Session session(sim::kEdition10);
    if (!session.Loaded()) {
        std::fprintf(stderr, "could not load the plug-in: %s\n", session.Error());
        std::exit(1);
    }
    sim::RestartPluginCounts();
    Setup();
    Prepare(s);
    if (opens != nullptr) TimeSystemCalls(session.Handle());
    const long before = sim::PluginImports().allocations;
    const int openedBefore = sim::PluginImports().fileOpens;
    const Costs c = Measure(s, frames);
    if (allocations != nullptr) *allocations = sim::PluginImports().allocations - before;
    if (opens != nullptr) *opens = sim::PluginImports().fileOpens - openedBefore;
    return c;
}

constexpr int kQuietFramesCounted = 10000;

// The frames after a save, at 60 a second: the settings file's work in them (the drawing call less
// the host's own), as a mean over the frames of the 3 s after the save, and the files the plug-in
// opened in the frames after the save until half a second past those 3 s (a file read again once its
// stamp has settled shows there). The save is the plug-in's own: another program writes a mouse sensitivity
// that is not a number, which the plug-in replaces by its default and writes back.
struct AfterSave {
    double meanNs;
    int frames;
    int opens;
};
constexpr int kSavesAfterWhich = 3;
constexpr double kFrameNs = 1e9 / 60;
constexpr double kSettleNs = 3e9;
constexpr double kPastSettleNs = 0.5e9;

AfterSave FramesAfterASave(double hostDrawingNs) {
    sim::Session session(sim::kEdition10);
    if (!session.Loaded()) {
        std::fprintf(stderr, "could not load the plug-in: %s\n", session.Error());
        std::exit(1);
    }
    Setup();
    Prepare(ModeOff);
    std::vector<double> means;
    int opens = 0, frames = 0;
    for (int save = 0; save < kSavesAfterWhich; ++save) {
        std::FILE* f = std::fopen("Vantorel.cfg", "r+b");
        if (f == nullptr) break;
        const float notANumber = std::numeric_limits<float>::quiet_NaN();
        std::fseek(f, 20, SEEK_SET); // the mouse sensitivity
        std::fwrite(&notANumber, sizeof notANumber, 1, f);
        std::fclose(f);
        sim::RunFrame(16); // reads the edit and saves the record
        const double saved = sim::NowNs();
        const int openedBefore = sim::PluginImports().fileOpens;
        double sum = 0;
        int counted = 0;
        for (int i = 1;; ++i) {
            const double due = saved + i * kFrameNs;
            if (due - saved > kSettleNs + kPastSettleNs) break;
            while (sim::NowNs() < due - 2e6)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            while (sim::NowNs() < due) {
            }
            sim::RunFrame(16);
            if (due - saved <= kSettleNs) {
                sum += sim::LastFrameTimings.drawing - hostDrawingNs;
                ++counted;
            }
        }
        opens += sim::PluginImports().fileOpens - openedBefore;
        frames = counted;
        means.push_back(sum / counted);
    }
    return {Median(means), frames, opens / kSavesAfterWhich};
}

// The least the system's calls of one save cost, timed by this program in the current folder: an
// exclusive create of a new file, one write of a record into it and its close, the replace of a file
// by it in one step, and one attribute query of the file after it.
double SaveFloorNs(int count) {
    static const char kRecord[884] = {};
    constexpr const char* kNew = "floor.cfg.tmp";
    constexpr const char* kTarget = "floor.cfg";
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const double t0 = sim::NowNs();
#if defined(_WIN32)
        const int fd = _open(kNew, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0 || _write(fd, kRecord, sizeof kRecord) != static_cast<int>(sizeof kRecord)) break;
        _close(fd);
#else
        const int fd = open(kNew, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, kRecord, sizeof kRecord) != static_cast<ssize_t>(sizeof kRecord)) break;
        close(fd);
#endif
        if (MoveFileExA(kNew, kTarget, MOVEFILE_REPLACE_EXISTING) == 0) break;
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(kTarget, GetFileExInfoStandard, &data) == 0) break;
        times.push_back(sim::NowNs() - t0);
    }
    std::remove(kNew);
    std::remove(kTarget);
    return Median(times);
}

// What entering or leaving first-person mode cannot do without, the system's calls over the host's
// code the mode's places lie in (sim/host/layout.h), made by this program in a laid host image: the
// query of the protection of the stretch of pages from the first place to the last, the stretch made
// writable and its protection put back, and one instruction-cache flush over each place of code.
// Median over `count`.
struct Floor {
    double ns;
    int flushes;
    uint32_t pages;
};
Floor ModePlacesFloor(int count) {
    sim::LayHostImage(sim::kEdition10);
    const std::vector<sim::LaidInstruction> laid = sim::PatchedInstructions();
    uint32_t first = UINT32_MAX, end = 0;
    for (const sim::LaidInstruction& i : laid) {
        first = std::min(first, i.at & ~0xFFFu);
        end = std::max(end, ((i.at + i.length - 1) | 0xFFFu) + 1);
    }
    void* const stretch = reinterpret_cast<void*>(static_cast<uintptr_t>(first));
#if defined(_WIN32)
    const HANDLE process = GetCurrentProcess();
#else
    const HANDLE process = kCurrentProcess;
#endif
    std::vector<double> times;
    for (int n = 0; n < count; ++n) {
        const double t0 = sim::NowNs();
        MEMORY_BASIC_INFORMATION info{};
        DWORD old = 0, ignored = 0;
        if (VirtualQuery(stretch, &info, sizeof info) != sizeof info ||
            VirtualProtect(stretch, end - first, PAGE_EXECUTE_READWRITE, &old) == 0)
            break;
        for (const sim::LaidInstruction& i : laid)
            FlushInstructionCache(process, reinterpret_cast<void*>(static_cast<uintptr_t>(i.at)), i.length);
        VirtualProtect(stretch, end - first, old, &ignored);
        times.push_back(sim::NowNs() - t0);
    }
    return {Median(times), static_cast<int>(laid.size()), (end - first) / 0x1000};
}

// A player's Vantorel.ini beside the settings file, every value set, written long ago.
void WriteIni() {
    if (std::FILE* f = std::fopen("Vantorel.ini", "wb")) {
        std::fputs("; mine\r\n[Vantorel]\r\nhead-bob = 0.3\r\nhorizon-lock = on\r\nvehicle-fov = 90\r\n"
                   "pad-dead-zone = 0.1\r\npad-curve = 2\r\n",
                   f);
        std::fclose(f);
    }
    std::error_code ignored;
    std::filesystem::last_write_time(
        "Vantorel.ini", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1), ignored);
}

// One table: every situation with the settings file in `folder`.
void Report(const std::filesystem::path& folder, int frames) {
    const std::filesystem::path own = InFolder(folder);
    std::remove("Vantorel.ini");
    Costs host[kSituations], with[kSituations];
    long allocations[kSituations] = {};
    for (int s = 0; s < kTableSituations; ++s)
        host[s] = Host(Situation(s), frames);
    for (int s = 0; s < kSituations; ++s)
        with[s] = WithPlugin(Situation(s), frames, &allocations[s]);
    int opens = 0;
    const Costs quietFrames = WithPlugin(ModeOff, kQuietFramesCounted, nullptr, &opens);
    // The settings file in a quiet frame: the drawing call with the plug-in (file and chord) less the
    // host's own. With an edit: that and what dragging the slider adds to the open window's call.
    const double quiet = with[ModeOff].drawing - host[ModeOff].drawing;
    const double edited = quiet + with[SliderDragged].drawing - with[WindowOpen].drawing;
    // The window itself: the drawing call with the window open less the same with it closed.
    const double window = with[WindowOpen].drawing - with[OnFoot].drawing;
    std::printf("\nsettings file in %s: median per host frame over %d frames, microseconds\n",
                folder.string().c_str(), frames);
    std::printf("%-17s %12s %28s %24s %26s\n", "situation", "host frame", "plug-in handlers w/o file",
                "of which host drawing", "plug-in heap allocations");
    for (int s = 0; s < kTableSituations; ++s) {
        const double handlers =
            with[s].beforeDrawing - host[s].beforeDrawing + (s == WindowOpen ? window : 0.0);
        std::printf("%-17s %12.2f %28.2f %24.2f %26ld\n", kNames[s],
                    (host[s].beforeDrawing + host[s].drawing) / 1000, handlers / 1000,
                    with[s].hostDrawing / 1000, allocations[s]);
    }
    const Floor floor = ModePlacesFloor(frames);
    for (const Situation s : {Entering, Leaving}) {
        const double handlers = with[s].beforeDrawing - host[s].beforeDrawing;
        std::printf("%s: %.2f us, %.2f times its floor: %.2f us for the system's calls it cannot do without "
                    "(a protection query, %u pages of the host's code made writable and put back, %d "
                    "instruction-cache flushes)\n",
                    kNames[s], handlers / 1000, handlers / floor.ns, floor.ns / 1000, floor.pages,
                    floor.flushes);
    }
    std::printf("settings file, quiet frame (nothing changed): %.2f us\n", quiet / 1000);
    std::printf(
        "  in the system's functions, median over %d quiet frames: the file's attributes %.2f us, the "
        "clock %.2f us, the chord's key state %.2f us\n",
        kQuietFramesCounted, quietFrames.attributes / 1000, quietFrames.clock / 1000,
        quietFrames.keyState / 1000);
    // The same quiet frame with a Vantorel.ini beside the settings file.
    WriteIni();
    const Costs withIni = WithPlugin(ModeOff, frames, nullptr);
    int iniOpens = 0;
    const Costs quietIniFrames = WithPlugin(ModeOff, kQuietFramesCounted, nullptr, &iniOpens);
    std::remove("Vantorel.ini");
    std::printf("settings file, quiet frame with a Vantorel.ini beside it: %.2f us\n",
                (withIni.drawing - host[ModeOff].drawing) / 1000);
    std::printf(
        "  in the system's functions, median over %d quiet frames: the files' attributes %.2f us, the "
        "clock %.2f us, the chord's key state %.2f us; files opened: %d\n",
        kQuietFramesCounted, quietIniFrames.attributes / 1000, quietIniFrames.clock / 1000,
        quietIniFrames.keyState / 1000, iniOpens);
    std::printf("settings file, frame with an edit (slider dragged): %.2f us\n", edited / 1000);
    std::printf("  the system's calls of a save at the least (exclusive create, write, replace, attribute "
                "query): %.2f us\n",
                SaveFloorNs(frames) / 1000);
    std::printf("whole drawing call while the slider is dragged (window, file and chord): %.2f us\n",
                with[SliderDragged].drawing / 1000);
    std::printf("files opened over %d quiet frames: %d\n", kQuietFramesCounted, opens);
    const AfterSave after = FramesAfterASave(host[ModeOff].drawing);
    std::printf("settings file, frames in the 3 s after a save (60 a second; median of %d saves): %.2f us a "
                "frame over %d frames\n",
                kSavesAfterWhich, after.meanNs / 1000, after.frames);
    std::printf("  files opened in the frames of the 3.5 s after it: %d\n", after.opens);
    std::filesystem::current_path(folder);
    std::error_code ignored;
    std::filesystem::remove_all(own, ignored);
}

constexpr const char* kUsage =
    "usage: vantorel-frame-bench [FRAMES]\n"
    "  What the plug-in costs the host per frame: the median over FRAMES host frames (3000 by default)\n"
    "  of each situation, with the settings file beside this program and in /dev/shm.\n";

// This program's folder: the settings file lies on a disk there (the build tree), where the
// temporary folder may be in memory.
std::filesystem::path ProgramFolder() {
#if defined(_WIN32)
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::filesystem::path(std::string(path, length)).parent_path();
#else
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

} // namespace

// The same measurements with the settings file on disk (next to this program) and, where the
// system has one, in memory (/dev/shm; under Wine the same folder of the Linux host): on a disk the
// file system's work for a write also cools the caches the next frame's handlers run in.
int main(int argc, char** argv) {
    sim::Count frames{"frames per situation", 1, 3000};
    if (const int status = sim::ReadCounts(argc, argv, "vantorel-frame-bench", kUsage, {&frames});
        status >= 0)
        return status;
    Report(ProgramFolder(), static_cast<int>(frames.value));
    if (std::filesystem::is_directory("/dev/shm")) Report("/dev/shm", static_cast<int>(frames.value));
    return 0;
}
