// The cross-check's session: a table of steps over every part of the plug-in, run once per host
// edition with a freshly loaded plug-in, each frame written to the trace.
#include "sim/programs/crosscheck/run.h"

#include <bit>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <utility>

#include "kit/host_call.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/os.h"
#include "sim/host/plugin_chord.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/host/winapi.h"
#include "sim/programs/crosscheck/normal_image.h"
#include "sim/programs/crosscheck/trace_writers.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/input.h"
#include "sim/world/models.h"
#include "sim/world/projection.h"
#include "sim/world/skeleton.h"
#include "sim/world/vehicle.h"
#include "sim/world/weapons.h"

namespace sim {

namespace {

// A relative name, so it means the file in the working folder, and each edition's session has its
// own.
constexpr const char* kSettingsFile = "Vantorel.cfg";

// A stretch of frames with the same host frame time and the inputs its set-up leaves behind.
struct Step {
    const char* what;
    int frames;
    uint32_t deltaMs;
    // Runs once, before the step's first frame, not before each frame.
    void (*setUp)();
    const char* screenshot = nullptr; // taken after the step's last frame
    int held = -1;                    // 0 or more: another program holds the settings file in every frame
                                      // of the step, sharing it as HoldFile's `share` says
};

// Another program edits the settings file between two frames.
void EditSettingsFloat(long offset, float value) {
    // This mode opens an existing file without truncating it and creates none, so the edit is
    // dropped if the file is missing or cannot be opened for writing.
    FILE* f = std::fopen(kSettingsFile, "r+b");
    if (f == nullptr) return;
    std::fseek(f, offset, SEEK_SET);
    // Overwrites just the four bytes at the offset; the rest of the record keeps what the plug-in
    // saved.
    std::fwrite(&value, 4, 1, f);
    std::fclose(f);
}

// Another program sets or clears the settings file's read-only attribute, the player's lock.
void LockSettings(bool locked) {
    SetReadOnly(kSettingsFile, locked);
}

// Another program writes Vantorel.ini, the settings beyond the record, with a value other than the
// default for each (and a misspelt key, which the log names). The plug-in looks at that file four
// times a second of the system's clock while its window is closed, so the session waits for it: the
// next frame sees the file in both builds, however fast they run.
void WriteIniFile() {
    if (FILE* f = std::fopen("Vantorel.ini", "wb")) {
        std::fputs("; a player's own\r\n[Vantorel]\r\nhead-bob = 0.35\r\nhorizon-lock = on\r\n"
                   "vehicle-fov = 87.5\r\npad-dead-zone = 0.17\r\npad-curve = 2.3\r\npad-curv = 2\r\n",
                   f);
        std::fclose(f);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// The player's vehicle where it stands, rolled 15 degrees about its forward axis (the cosine and sine
// written out, so the simulator's own maths stays out of the comparison).
void RollVehicle() {
    Matrix64 m = VehicleMatrix(Vehicles.vehicle[0]);
    const float c = 0.965925826f, s = 0.258819045f;
    m.right[0] = c, m.right[1] = 0.0f, m.right[2] = -s;
    m.forward[0] = 0.0f, m.forward[1] = 1.0f, m.forward[2] = 0.0f;
    m.up[0] = s, m.up[1] = 0.0f, m.up[2] = c;
    SetVehicleMatrix(Vehicles.vehicle[0], m);
}

constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
// Bits for HoldFile's share argument: both together give 3, and 0 shares nothing. That is why a
// step that holds no file has -1 rather than 0.
constexpr int kShareRead = 1, kShareWrite = 2;

// The window's cursor follows the mouse by 0.3 pixel per unit, upwards for positive vertical
// movement; this moves it by whole pixels (per frame) with the button as given.
void MoveCursor(float dx, float dy, bool button) {
    // Dividing by 0.3 undoes the cursor's scale: 15 pixels to the right become 50 mouse units, and
    // -62 pixels vertically (upwards) become about +207.
    Mouse = {button, dx / 0.3f, -dy / 0.3f};
}

const Step kSession[] = {
    {"start: the settings file is created", 3, 16, [] {}},
    {"zoom all the way out", 1, 16, [] { CameraNext.zoom = 4.0f; }},
    {"and back in: first-person mode on foot", 2, 16, [] { CameraNext.zoom = 1.0f; }},
    {"mouse look right and up", 6, 16,
     [] {
         Mouse = {false, 6.5f, -2.25f};
     }},
    {"mouse look left, uneven frames", 6, 33,
     [] {
         Mouse = {false, -11.0f, 1.75f};
     }},
    {"mouse still, pad look", 6, 16,
     [] {
         // The mouse is zeroed so that only the pad turns the view; the two look values stay set
         // until the next step zeroes them.
         Mouse = {};
         Pad.lookLeftRight = 64;
         Pad.lookUpDown = -40;
     }},
    {"pad aim", 8, 20,
     [] {
         Pad.lookLeftRight = 0;
         Pad.lookUpDown = 0;
         Pad.aim = true;
     }},
    {"pad aim released", 8, 20, [] { Pad.aim = false; }},
    {"pistol in hand, idling", 3, 16, [] { SetWeapon(World.player, 3, 2); }},
    {"sprinting", 8, 16, [] { ControlOf(World.player).sprint = true; }},
    {"stops", 6, 16, [] { ControlOf(World.player).sprint = false; }},
    {"aims with the pistol", 6, 20,
     [] {
         Pad.aim = true;
         ControlOf(World.player).aim = true;
     }},
    {"fires while aiming", 12, 16, [] { ControlOf(World.player).fire = true; }},
    {"aim released, reloads", 8, 16,
     [] {
         Pad.aim = false;
         ControlOf(World.player).aim = false;
         ControlOf(World.player).reload = true;
     }},
    {"the bat: a swing", 8, 16,
     [] {
         SetWeapon(World.player, 0, 1);
         ControlOf(World.player).fire = true;
     }},
    {"the bat: a hit at the floor", 8, 16,
     [] {
         ControlOf(World.player).low = true;
         ControlOf(World.player).fire = true;
     }},
    {"fists: a punch", 8, 16,
     [] {
         ControlOf(World.player).low = false;
         SetWeapon(World.player, 0, 0);
         ControlOf(World.player).fire = true;
     }},
    {"a grenade: the pin pulled", 6, 16,
     [] {
         SetWeapon(World.player, 8, 10);
         ControlOf(World.player).fire = true;
     }},
    {"thrown", 8, 16, [] { ControlOf(World.player).release = true; }},
    {"another, thrown underarm", 6, 16,
     [] {
         ControlOf(World.player).fire = true;
         ControlOf(World.player).underarm = true;
     }},
    {"released", 8, 16, [] { ControlOf(World.player).release = true; }},
    {"the detonator", 6, 16,
     [] {
         ControlOf(World.player).underarm = false;
         SetWeapon(World.player, 9, 12);
         ControlOf(World.player).fire = true;
     }},
    {"the pistol again, the other character with a pistol too", 4, 16,
     [] {
         SetWeapon(World.player, 3, 2);
         SetWeapon(World.other, 3, 2);
         ControlOf(World.other).fire = true;
     }},
    {"a cut-scene takes the camera over: suspended", 3, 16, [] { CameraNext.mode = 7; }},
    {"the cut-scene moves the zoom", 2, 16, [] { CameraNext.zoom = 3.0f; }},
    {"the cut-scene ends: resumed", 3, 16, [] { CameraNext.mode = 4; }},
    {"another program sets the field of view to 90", 3, 16, [] { EditSettingsFloat(8, 90.0f); }},
    // Bytes 0A 0D 1A 3D (about 0.0376): a file opened in text mode on Windows would show it.
    {"another program sets the camera offset to the right", 3, 16,
     [] { EditSettingsFloat(32, std::bit_cast<float>(0x3D1A0D0Au)); }},
    {"the chord: Alt held", 2, 16, [] { SetKeyHeld(kChordKey1, true); }},
    {"the chord: Alt+B held, the window opens", 3, 16, [] { SetKeyHeld(kChordKey2, true); }},
    {"B released", 1, 16, [] { SetKeyHeld(kChordKey2, false); }},
    {"the cursor onto the mouse sensitivity track", 2, 16, [] { MoveCursor(-105, -62, false); }},
    {"pressed there", 1, 16, [] { MoveCursor(0, 0, true); }},
    {"dragged to the right", 3, 16, [] { MoveCursor(15, 0, true); }},
    {"released, the cursor onto the mouse inversion box", 1, 16, [] { MoveCursor(-128, -53, false); }},
    {"clicked", 1, 16, [] { MoveCursor(0, 0, true); }},
    {"released, the cursor onto the field-of-view track", 1, 16, [] { MoveCursor(43, 113, false); }},
    {"pressed and dragged", 2, 16, [] { MoveCursor(15, 0, true); }},
    {"released, the cursor onto the camera offset X track", 1, 16, [] { MoveCursor(10, 32, false); }},
    {"pressed and dragged to the left", 2, 16, [] { MoveCursor(-10, 0, true); }},
    {"released", 2, 16, [] { MoveCursor(0, 0, false); }, "window"},
    {"Alt+B again: the window closes", 3, 16, [] { SetKeyHeld(kChordKey2, true); }},
    {"keys released", 2, 16, [] { ReleaseAllKeys(); }},
    {"into a vehicle", 3, 16,
     [] {
         SetPlayerInVehicle(true);
         CameraNext.vehicleZoomWord = 0x40A0;
     }},
    {"the vehicle camera to its first setting", 4, 16, [] { CameraNext.vehicleZoomWord = 0; }},
    {"look behind, then left", 6, 16,
     [] {
         Pad.lookBehind = true;
         Pad.lookLeft = true;
     }},
    {"look right", 6, 16,
     [] {
         Pad = {};
         Pad.lookRight = true;
     }},
    {"pad released: the view re-centres", 10, 33, [] { Pad = {}; }},
    {"Alt+B in the vehicle: the window opens", 3, 16, [] { HoldChord(true); }},
    {"keys released, the cursor onto the in-car offset Y track", 1, 16,
     [] {
         ReleaseAllKeys();
         MoveCursor(20, 125, false);
     }},
    {"pressed and dragged to the right", 2, 16, [] { MoveCursor(10, 0, true); }},
    {"released", 2, 16, [] { MoveCursor(0, 0, false); }, "window_vehicle"},
    {"Alt+B: the window closes", 2, 16, [] { HoldChord(true); }},
    {"keys released", 1, 16, [] { ReleaseAllKeys(); }},
    {"the vehicle camera to its next setting: the mode is left", 3, 16,
     [] { CameraNext.vehicleZoomWord = 0x40C0; }},
    {"out of the vehicle, back into the mode", 1, 16,
     [] {
         SetPlayerInVehicle(false);
         CameraNext.zoom = 4.0f;
     }},
    {"zoom in", 3, 16, [] { CameraNext.zoom = 1.0f; }},
    {"controls disabled", 4, 16, [] { Pad.controlsDisabled = true; }},
    {"the host sets its mode byte: the mode is left", 3, 16,
     [] {
         Pad = {};
         SetHostModeByte(1);
     }},
    {"the mode byte cleared, the player gone", 3, 16,
     [] {
         SetHostModeByte(0);
         SetPlayerPresent(false);
     }},
    {"the player back, zoom out and in", 1, 16,
     [] {
         SetPlayerPresent(true);
         CameraNext.zoom = 4.0f;
     }},
    {"in", 3, 16, [] { CameraNext.zoom = 1.0f; }},
    {"a long frame", 2, 250,
     [] {
         Mouse = {false, 1.0f, 1.0f};
     }},
    {"sprinting with the pistol", 4, 16, [] { ControlOf(World.player).sprint = true; }},
    {"zoom all the way out: the mode is left", 3, 16,
     [] {
         Mouse = {};
         CameraNext.zoom = 4.0f;
         ControlOf(World.player).sprint = false;
     }},
    {"fires and reloads out of the mode", 10, 16,
     [] {
         ControlOf(World.player).fire = true;
         ControlOf(World.player).reload = true;
     }},
    {"another program writes a field of view that is not a number and locks the file", 3, 16,
     [] {
         ControlOf(World.player).fire = false;
         ControlOf(World.player).reload = false;
         EditSettingsFloat(8, kNotANumber);
         LockSettings(true);
     }},
    {"the lock is lifted: the record is saved", 2, 16, [] { LockSettings(false); }},
    {"another program holds the file, letting others read and write it: written in place", 2, 16,
     [] { EditSettingsFloat(20, kNotANumber); }, nullptr, kShareRead | kShareWrite},
    {"it lets others only read it: nothing can be written", 2, 16, [] { EditSettingsFloat(20, kNotANumber); },
     nullptr, kShareRead},
    {"it lets others do nothing: the file cannot be read", 2, 16, [] { EditSettingsFloat(8, 95.0f); },
     nullptr, 0},
    {"the file is free again: the edit is read and the record saved", 2, 16, [] {}},
    {"zoom out and in: first-person mode on foot again", 1, 16, [] { CameraNext.zoom = 4.0f; }},
    {"in", 3, 16, [] { CameraNext.zoom = 1.0f; }},
    {"another program writes Vantorel.ini: every value beyond the record set", 2, 16, [] { WriteIniFile(); }},
    {"pad look a little: inside the dead zone", 2, 16,
     [] {
         Pad.lookLeftRight = 20;
         Pad.lookUpDown = -21;
     }},
    {"pad look part-way: the curve", 4, 16,
     [] {
         Pad.lookLeftRight = -50;
         Pad.lookUpDown = 71;
     }},
    {"pad look further, uneven frames", 4, 33,
     [] {
         Pad.lookLeftRight = 97;
         Pad.lookUpDown = -113;
     }},
    {"pad look past full deflection", 2, 16,
     [] {
         Pad.lookLeftRight = -150;
         Pad.lookUpDown = 130;
     }},
    {"crouches: the camera follows the head, calmed", 14, 16,
     [] {
         Pad = {};
         Gait.crouched = true;
     }},
    {"stands up, uneven frames", 10, 33, [] { Gait.crouched = false; }},
    {"into a vehicle rolled 15 degrees", 3, 16,
     [] {
         SetPlayerInVehicle(true);
         RollVehicle();
         CameraNext.vehicleZoomWord = 0x40A0;
     }},
    {"the vehicle camera to its first setting: the horizon level, the vehicle's field of view", 8, 16,
     [] { CameraNext.vehicleZoomWord = 0; }},
    {"out of the vehicle", 2, 16,
     [] {
         SetPlayerInVehicle(false);
         CameraNext.zoom = 4.0f;
     }},
};

// One session with the plug-in loaded into a host of `edition`, in the working folder.
int RunSession(int edition, const char* folder) {
    // Where the trace is, as the person who named the folder finds it: edition 1.1 runs in its
    // subfolder.
    const std::string trace = std::string(folder) + (edition == kEdition11 ? "/1.1" : "") + "/trace.txt";
    std::remove(kSettingsFile);
    std::remove("Vantorel.ini");
    Gait = {};
    FILE* out = std::fopen("trace.txt", "wb"); // binary: the same bytes from both builds
    if (out == nullptr) {
        std::fprintf(stderr, "crosscheck: cannot write %s\n", trace.c_str());
        return 2;
    }
    ReleaseAllKeys();
    WriteTestAnimationFile();
    StartImageRecord();
    KeepLaidImage(true);
    Session session(edition);
    KeepLaidImage(false);
    if (!session.Loaded()) {
        std::fprintf(stderr, "crosscheck: could not load the plug-in: %s\n", session.Error());
        std::fclose(out);
        return 1;
    }
    Range& plugin = ForeignMemory.plugin;
    if (!PluginRange(session.Handle(), plugin.begin, plugin.end)) {
        std::fprintf(stderr, "crosscheck: cannot tell where the plug-in is\n");
        std::fclose(out);
        return 2;
    }

    RoutineLog calls = Routines;
    AnimLog anim = Anim;
    NormalImage previous, now;
    previous.Take();
    std::fprintf(out, "host edition %s, plug-in loaded; changes by start-up:\n",
                 edition == kEdition11 ? "1.1" : "1.0");
    WriteChanges(out, NormalImage(), previous);
    WriteProtections(out);
    vt::CallCdecl<void>(Pieces.animSetup); // the host's animation set-up, at its start
    ReadyGraphics();
    // Lamps the host draws every frame through its projection entry (depth along the view matrix's
    // third row): ahead, off to the side, too near, just near enough, beyond the far distance with
    // the far test on.
    SetViewMatrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}});
    AddSprite(0.0f, 0.0f, 5.0f, false);
    AddSprite(1.5f, 0.75f, 12.0f, true);
    AddSprite(0.0f, 0.0f, 0.2f, false);
    AddSprite(0.0f, 0.0f, 0.21f, false);
    AddSprite(0.0f, 0.0f, 900.0f, true);
    now.Take();
    std::fprintf(out, "animation set-up and graphics ready:\n");
    WriteChanges(out, previous, now);
    WriteWordChanges(out, "host calls:", calls, Routines);
    WriteWordChanges(out, "animation system:", anim, Anim);
    std::swap(previous, now);

    int frames = 0;
    for (const Step& step : kSession) {
        std::fprintf(out, "step: %s\n", step.what);
        step.setUp();
        for (int f = 0; f < step.frames; ++f, ++frames) {
            if (step.held >= 0) HoldFile(kSettingsFile, static_cast<unsigned>(step.held));
            RunFrame(step.deltaMs);
            ReleaseHeldFile();
            now.Take();
            std::fprintf(out, "frame %u time %08X\n", Frames.frame, GetU32(map::kTimerMs()));
            WriteChanges(out, previous, now);
            WriteDrawing(out);
            WriteSiteResults(out);
            WriteWordChanges(out, "host calls:", calls, Routines);
            WriteWordChanges(out, "animation system:", anim, Anim);
            WriteWeaponLog(out, "player", World.player);
            WriteWeaponLog(out, "other", World.other);
            WriteFileDigest(out, "settings file", kSettingsFile);
            std::swap(previous, now);
        }
        if (step.screenshot != nullptr) WriteScreenshot(step.screenshot);
    }
    std::fprintf(out, "end after %d frames\n", frames);
    WriteProtections(out);
    DestroyGroupTable(); // the host's shutdown: its group table first
    ShutDownHost();
    now.Take();
    std::fprintf(out, "shutdown:\n");
    WriteChanges(out, previous, now);
    WriteWordChanges(out, "host calls:", calls, Routines);
    WriteWordChanges(out, "animation system:", anim, Anim);
    const bool written = std::fclose(out) == 0;
    std::printf("crosscheck: edition %s, %d frames, trace in %s\n", edition == kEdition11 ? "1.1" : "1.0",
                frames, trace.c_str());
    return written ? 0 : 2;
}

} // namespace

// Edition 1.0 in the folder, then 1.1 in its subfolder "1.1", each with a freshly loaded plug-in.
int RunCrossCheck(const char* folder) {
    if (!EnterFolder(folder)) {
        std::fprintf(stderr, "crosscheck: cannot use the folder %s\n", folder);
        return 2;
    }
    // The stack of this thread: the plug-in's handlers run on it, deeper than this frame.
    const uint32_t here = Addr(&folder);
    // Covers 1 MB below this frame, since the stack grows downwards, and 64 KB above. Near the top
    // of the address space the sum would wrap: 0xFFFF8000 + 0x10000 gives 0x8000, an end below the
    // beginning, and Holds() would match nothing. The end is therefore capped.
    ForeignMemory.stack = {here - 0x100000, here < 0xFFFF0000u ? here + 0x10000 : 0xFFFFFFFFu};
    const int first = RunSession(kEdition10, folder);
    // A failure in edition 1.0 ends the run with its code, and edition 1.1 is not tried.
    if (first != 0) return first;
    // Relative to the folder entered above, which is now the working folder.
    if (!EnterFolder("1.1")) {
        std::fprintf(stderr, "crosscheck: cannot use the folder %s/1.1\n", folder);
        return 2;
    }
    return RunSession(kEdition11, folder);
}

} // namespace sim
