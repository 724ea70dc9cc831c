// A long randomised host session with the plug-in loaded as the host loads it. Every frame the
// host's camera is zoomed, switched to special modes and taken over, the mode byte set, the player
// put into and out of vehicles, weapons switched, fired and reloaded, the mouse, the pad and the
// window chord used, now and then the settings file rewritten by "another program", the other
// character processed inside the player's steps, and the host's clock put back (a saved game loaded).
//
// Checked all along:
// - after every leave of first-person mode (the camera skip site holds the host's bytes again),
//   every byte of the host's code and constant data equals what it was right after start-up:
//   the patched instructions, both patched floats, the address operand, the weapon table and the
//   punch words; and both camera floats hold the host's values;
// - after every character step, the weapon table and punch words hold the host's values, and so do
//   the player's head object flags and scaled model value;
// - the heap in use does not grow over the session.
//
// Usage: vantorel-soak [frames] [seed]
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/world/input.h"
#include "sim/world/models.h"
#include "sim/draw/render.h"
#include "sim/host/session.h"
#include "sim/world/weapons.h"
#include "sim/host/winapi.h"

namespace {

constexpr uint32_t kCodeBegin = 0x401000;
constexpr uint32_t kCodeEnd = 0x6FA000;
constexpr uint32_t kSkipSite = 0x459A6B;
constexpr uint8_t kSkipHostBytes[5] = {0x89, 0xD9, 0xFF, 0x74, 0x24};

std::vector<uint8_t> g_baseline;
uint32_t g_tableBaseline[sim::kWeaponTypes * 21];
long g_faults = 0;

void Fault(const char* what, uint32_t frame) {
    if (++g_faults <= 10) std::fprintf(stderr, "frame %u: %s\n", frame, what);
}

// First-person mode as the host sees it: the camera skip jump is in place and the camera float is
// held at 0.5. Either one gone means the mode was left, and then everything else must be back too.
bool ModeOn() {
    return std::memcmp(sim::At<uint8_t>(kSkipSite), kSkipHostBytes, 5) != 0 && sim::CameraFloatA() == 0.5f;
}

void CheckWeaponTable() {
    if (std::memcmp(sim::At<uint8_t>(sim::kWeaponInfoTable), g_tableBaseline, sizeof g_tableBaseline) != 0)
        Fault("weapon table differs from the host's after a character step", sim::Frames.frame);
    if (sim::GetU32(sim::kRightPunchAnim()) != 45 || sim::GetU32(sim::kLeftPunchAnim()) != 70)
        Fault("punch words differ from the host's after a character step", sim::Frames.frame);
}
SIM_STAGE(Weapons, 100, CheckWeaponTable);

void CheckCharacterValues() {
    if (sim::GetU8(sim::Models.player.headFlags) != sim::kStartHeadFlags)
        Fault("head object flags differ from the host's after a character step", sim::Frames.frame);
    if (sim::GetF32(sim::Models.player.scaledValue) != sim::kStartScaledValue)
        Fault("scaled model value differs from the host's after a character step", sim::Frames.frame);
}
SIM_STAGE(Weapons, 100, CheckCharacterValues);

void WriteSettings(std::mt19937& rng) {
    uint8_t record[884] = {};
    const int32_t keys[2] = {18, 66};
    std::memcpy(record, keys, 8);
    const float values[5] = {70.0f + float(rng() % 51), 85.0f, 70.0f, 0.1f * float(1 + rng() % 50),
                             0.1f * float(1 + rng() % 20)};
    std::memcpy(record + 8, values, sizeof values);
    record[28] = (rng() & 1) ? 0x01 : 0xFF;
    record[29] = (rng() & 1) ? 0x01 : 0xFF;
    for (int i = 0; i < 213; ++i) {
        const float off = (float(rng() % 41) - 20.0f) / 100.0f;
        std::memcpy(record + 32 + 4 * i, &off, 4);
    }
    const size_t length = (rng() % 8 == 0) ? rng() % 884 : 884; // sometimes a short file
    FILE* f = std::fopen("Vantorel.cfg", "wb");
    if (f == nullptr) return;
    std::fwrite(record, 1, length, f);
    std::fclose(f);
}

} // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 1000000;
    const unsigned seed = argc > 2 ? unsigned(std::atol(argv[2])) : 1u;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vantorel-soak";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    sim::WriteTestAnimationFile();

    sim::Session session(sim::kEdition10);
    if (!session.Loaded()) {
        std::fprintf(stderr, "could not load the plug-in: %s\n", session.Error());
        return 1;
    }
    sim::SetPixelDrawing(false);
    sim::ReadyGraphics();
    g_baseline.assign(sim::At<uint8_t>(kCodeBegin), sim::At<uint8_t>(kCodeEnd));
    std::memcpy(g_tableBaseline, sim::At<uint8_t>(sim::kWeaponInfoTable), sizeof g_tableBaseline);
    const float floatA = sim::CameraFloatA(), floatB = sim::CameraFloatB();

    std::mt19937 rng(seed);
    long enters = 0, leaves = 0;
    bool wasOn = false;
    size_t heapAtStart = 0, heapMax = 0;
    const long heapFrom = frames / 10;
    for (long f = 0; f < frames; ++f) {
        const uint32_t r = rng();
        bool clockBack = false;
        switch (r % 64) {
        case 0:
            sim::CameraNext.zoom = 4.0f;
            break;
        case 1:
        case 2:
            sim::CameraNext.zoom = 1.0f;
            break;
        case 3:
            sim::CameraNext.zoom = float(2 + rng() % 2);
            break;
        case 4:
            sim::CameraNext.mode = uint16_t((rng() & 1) ? 4 : (rng() & 1) ? 7 : 34);
            break;
        case 5:
            sim::CameraNext.usable = uint8_t(rng() & 1);
            break;
        case 6:
            sim::SetHostModeByte(rng() % 8 == 0 ? 1 : 0);
            break;
        case 7:
            sim::SetPlayerInVehicle((rng() & 1) != 0);
            break;
        case 8:
            sim::CameraNext.vehicleZoomWord = uint16_t((rng() & 1) ? 0 : 0x40A0);
            break;
        case 9:
            sim::SetWeapon(sim::World.player, 0, int32_t(rng() % 14));
            break;
        case 10:
            sim::ControlOf(sim::World.player).fire = true;
            break;
        case 11:
            sim::ControlOf(sim::World.player).reload = true;
            break;
        case 12:
            sim::ControlOf(sim::World.player).sprint = (rng() & 1) != 0;
            break;
        case 13:
            sim::SetCharacterState(sim::World.player, int32_t(rng() % 24));
            break;
        case 14:
            if (rng() % 16 == 0) WriteSettings(rng);
            break;
        case 15:
            sim::SetKeyHeld(18, true), sim::SetKeyHeld(66, true);
            break;
        case 16:
            sim::ReleaseAllKeys();
            break;
        case 17:
            sim::Nesting =
                (rng() & 1) ? sim::NestedSteps{sim::World.player, sim::World.other} : sim::NestedSteps{};
            break;
        case 18:
            clockBack = rng() % 4 == 0;
            break;
        default:
            break;
        }
        sim::Mouse.dx = float(int(rng() % 21) - 10);
        sim::Mouse.dy = float(int(rng() % 21) - 10);
        sim::Mouse.leftButton = (rng() % 4) == 0;
        sim::Pad.lookLeftRight = int32_t(rng() % 256) - 128;
        sim::Pad.lookUpDown = int32_t(rng() % 256) - 128;
        sim::Pad.aim = (rng() % 3) == 0;
        sim::Pad.lookBehind = (rng() % 50) == 0;
        sim::Pad.lookLeft = (rng() % 60) == 0;
        sim::Pad.lookRight = (rng() % 60) == 0;
        if (clockBack)
            sim::RunFrameBack(1 + rng() % 20000);
        else
            sim::RunFrame(8 + rng() % 40);

        const bool on = ModeOn();
        const bool leftNow = !on && wasOn;
        if (on && !wasOn) ++enters;
        if (leftNow) ++leaves;
        wasOn = on;
        // The whole code range after every leave (and now and then while the mode stays off).
        if (!on && (leftNow || f % 1000 == 0)) {
            if (std::memcmp(sim::At<uint8_t>(kCodeBegin), g_baseline.data(), g_baseline.size()) != 0)
                Fault("host code differs from the host's while the mode is off", sim::Frames.frame);
            if (sim::CameraFloatA() != floatA || sim::CameraFloatB() != floatB)
                Fault("camera floats differ from the host's while the mode is off", sim::Frames.frame);
        }
        if (f == heapFrom) heapAtStart = mallinfo2().uordblks;
        if (f > heapFrom) heapMax = std::max(heapMax, mallinfo2().uordblks);
        if (f % 100000 == 0 && f > 0) std::fprintf(stderr, "%ld frames\n", f);
    }
    sim::ShutDownHost(); // the window's pictures are released at the host's shutdown
    const long growth = long(heapMax) - long(heapAtStart);
    if (growth > 64 * 1024) Fault("the heap in use grew during the session", sim::Frames.frame);
    std::printf(
        "soak: %ld frames, %ld enters, %ld leaves, heap in use %zu bytes (largest growth %ld), %ld faults\n",
        frames, enters, leaves, heapAtStart, growth, g_faults);
    std::printf("%d passed, %d failed\n", g_faults == 0 ? 1 : 0, g_faults == 0 ? 0 : 1);
    return g_faults == 0 ? 0 : 1;
}
