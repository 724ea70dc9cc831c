// Vantorel.ini through the plug-in as loaded: what the host receives (camera matrix and position, the
// field of view, the character's heading from the pad) with each value, that every default leaves all
// of it exactly as without the file, and the file's bytes after the window's write.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kit/host_call.h"
#include "scratch_dir.h"
#include "sim/draw/render.h"
#include "sim/host/clock.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/os.h"
#include "sim/host/plugin_chord.h"
#include "sim/host/plugin_imports.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/input.h"
#include "sim/world/matrix.h"
#include "sim/world/skeleton.h"
#include "sim/world/vehicle.h"

namespace {

namespace fs = std::filesystem;

void WriteIni(const std::string& text) {
    std::ofstream("Vantorel.ini", std::ios::binary) << text;
    fs::last_write_time("Vantorel.ini", fs::file_time_type::clock::now() - std::chrono::hours(1));
}

std::string ReadIni() {
    std::ifstream in("Vantorel.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the host holds after a frame: the camera's matrix rows and position, the field of view its
// routine was handed last, the player's heading and the neck's record.
struct Seen {
    uint8_t camera[64 + 3 * 12];
    float fov;
    float heading;
    bool operator==(const Seen& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

Seen HostSees() {
    Seen s{};
    std::memcpy(s.camera, sim::At<uint8_t>(sim::CameraAddress() + sim::cam::kMatrix), 64);
    std::memcpy(s.camera + 64, sim::At<uint8_t>(sim::CameraAddress() + sim::cam::kLookDirection), 12);
    std::memcpy(s.camera + 76, sim::At<uint8_t>(sim::CameraAddress() + sim::cam::kPosition), 12);
    std::memcpy(s.camera + 88, sim::At<uint8_t>(sim::CameraAddress() + sim::cam::kUp), 12);
    vt::CallCdecl<float>(sim::Pieces.fov[0], 1.0f);
    std::memcpy(&s.fov, &sim::Routines.fovRoutine.args[0], 4);
    s.heading = sim::GetF32(sim::World.player + sim::kCharacterHeadingA);
    return s;
}

// A session through every view the values act on: walking, running and crouching, pad look with the
// stick part-way, a vehicle rolling on a rough road, frames of 7 to 33 ms.
std::vector<Seen> Session(const std::string* ini) {
    ScratchDir dir;
    if (ini != nullptr) WriteIni(*ini);
    sim::Session session(sim::kEdition10);
    EXPECT_TRUE(session.Loaded()) << session.Error();
    std::vector<Seen> seen;
    auto frame = [&](uint32_t ms, const sim::CameraWrites& writes = {}) {
        sim::CameraNext = writes;
        sim::RunFrame(ms);
        seen.push_back(HostSees());
    };
    frame(16);
    frame(16, {.zoom = 4.0f});
    frame(16, {.zoom = 1.0f});
    for (float speed : {1.4f, 5.0f}) {
        sim::Gait.speed = speed;
        for (int i = 0; i < 60; ++i)
            frame(i % 2 == 0 ? 7 : 33);
    }
    sim::Gait = {0.0f, true};
    sim::Pad.lookLeftRight = 40;
    sim::Pad.lookUpDown = -90;
    for (int i = 0; i < 30; ++i)
        frame(16);
    sim::Gait = {};
    sim::Pad = {};
    const uint32_t car = sim::Vehicles.vehicle[0];
    sim::EnterVehicle(sim::World.player, car);
    for (int i = 0; i < 60; ++i) {
        const float roll = 15.0f * 0.017453292f * std::sin(static_cast<float>(i) * 0.2f);
        sim::SetVehicleMatrix(car, sim::Rotation(0.0f, roll, 0.3f));
        frame(16);
    }
    sim::LeaveVehicle(sim::World.player);
    frame(16, {.zoom = 4.0f});
    sim::Gait = {};
    return seen;
}

float CameraRightUp() {
    // The host keeps the right row negated.
    return -sim::At<sim::HostMatrixObject>(sim::CameraAddress() + sim::cam::kMatrix)->m.right[2];
}

// Every default leaves every observable exactly as without the file, however it is written.
TEST(IniDefaults, EveryDefaultLeavesWhatTheHostSeesAsWithoutTheFile) {
    const std::vector<Seen> without = Session(nullptr);
    const std::string defaults[] = {
        "",
        "; nothing but a comment\r\n",
        "[Vantorel]\r\nhead-bob = 1\r\nhorizon-lock = off\r\nvehicle-fov = 0\r\npad-dead-zone = "
        "0\r\npad-curve = 1\r\n",
        "\xEF\xBB\xBF HEAD-BOB=1.000\nHorizon-Lock = OFF\npad-curve = 1e0\npad-dead-zone = -0\n",
        "head-bob = 2\nvehicle-fov = 50\npad-curve = x\nunknown = 1\n", // every line unusable: the defaults
    };
    for (const std::string& text : defaults) {
        SCOPED_TRACE(text);
        const std::vector<Seen> with = Session(&text);
        ASSERT_EQ(with.size(), without.size());
        for (size_t i = 0; i < with.size(); ++i)
            ASSERT_TRUE(with[i] == without[i]) << "frame " << i;
    }
}

class IniValues : public ::testing::Test {
  protected:
    ScratchDir dir_;
    void Start(const std::string& ini) {
        WriteIni(ini);
        session_ = std::make_unique<sim::Session>(sim::kEdition10);
        ASSERT_TRUE(session_->Loaded()) << session_->Error();
        Frame(16);
        Frame(16, {.zoom = 4.0f});
        Frame(16, {.zoom = 1.0f});
    }
    void TearDown() override {
        sim::SetSystemClockAhead(0);
        sim::Gait = {};
        sim::Pad = {};
        sim::ReleaseAllKeys();
        sim::Mouse = {};
    }
    void Frame(uint32_t ms, const sim::CameraWrites& writes = {}) {
        sim::CameraNext = writes;
        sim::RunFrame(ms);
    }
    float CameraHeight() {
        return sim::At<float>(sim::CameraAddress() + sim::cam::kPosition)[2] -
               sim::GetF32(sim::World.player + 4 + 48 + 8);
    }
    // The camera's height over the character, lowest to highest over `frames` frames of `ms`.
    float Sway(int frames, uint32_t ms) {
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < frames; ++i) {
            Frame(ms);
            low = std::fmin(low, CameraHeight());
            high = std::fmax(high, CameraHeight());
        }
        return high - low;
    }
    std::unique_ptr<sim::Session> session_;
};

// head-bob 0, alike at 30 and at 144 frames a second: over a run cycle (and a walk cycle) the camera's
// height varies by a fifth of the head's at most; a crouch and standing up are followed within 0.3 s
// of their start, to 1 cm; and the camera never strays more than 5 cm from the head.
TEST_F(IniValues, HeadBobTakesTheSwayOutAndFollowsACrouch) {
    for (uint32_t ms : {33u, 7u}) {
        SCOPED_TRACE(ms);
        const int cycle[] = {static_cast<int>(sim::kWalkCycleSeconds * 1000),
                             static_cast<int>(sim::kRunCycleSeconds * 1000)};
        float full[2] = {};
        for (const char* bob : {"1", "0"}) {
            SCOPED_TRACE(bob);
            session_.reset();
            Start(std::string("head-bob = ") + bob + "\n");
            const float speeds[] = {1.4f, 5.0f};
            for (int gait = 0; gait < 2; ++gait) {
                sim::Gait.speed = speeds[gait];
                Sway(2000 / static_cast<int>(ms), ms);
                const float sway = Sway(cycle[gait] / static_cast<int>(ms) + 1, ms);
                if (bob[0] == '1')
                    full[gait] = sway;
                else
                    EXPECT_LE(sway, full[gait] / 5) << (gait == 0 ? "walk" : "run");
            }
            EXPECT_GT(full[1], 0.05f);
            sim::Gait = {};
            Sway(2000 / static_cast<int>(ms), ms); // past the window of the run's history
            const float standing = CameraHeight();
            for (bool crouched : {true, false}) {
                sim::Gait.crouched = crouched;
                const float from = crouched ? 0.0f : -sim::kCrouchDrop,
                            to = crouched ? -sim::kCrouchDrop : 0.0f;
                int reached = -1;
                for (int t = static_cast<int>(ms); t <= 1000; t += static_cast<int>(ms)) {
                    Frame(ms);
                    // The camera frame takes the head as the previous frame's animation step left it.
                    const float done = std::fmin(1.0f, static_cast<float>(t - static_cast<int>(ms)) /
                                                           1000.0f / sim::kCrouchSeconds);
                    const float head = from + (to - from) * done;
                    const float height = CameraHeight() - standing;
                    EXPECT_LE(std::fabs(height - head), 0.05f + 1e-4f) << t << " ms";
                    if (std::fabs(height - to) > 0.01f)
                        reached = -1;
                    else if (reached < 0)
                        reached = t;
                }
                EXPECT_GE(reached, 0);
                EXPECT_LE(reached, 300) << (crouched ? "crouch" : "standing up") << ": ms from its start";
            }
        }
    }
}

// horizon-lock on: while the vehicle rolls 15 degrees the camera's right row stays level, its look
// direction that of the head; off, the camera rolls with the vehicle.
TEST_F(IniValues, HorizonLockLevelsTheCameraInARollingVehicle) {
    for (const char* lock : {"off", "on"}) {
        SCOPED_TRACE(lock);
        Start(std::string("horizon-lock = ") + lock + "\n");
        const uint32_t car = sim::Vehicles.vehicle[0];
        sim::EnterVehicle(sim::World.player, car);
        float largest = 0;
        for (int i = 0; i < 40; ++i) {
            const float roll = 15.0f * 0.017453292f * std::sin(static_cast<float>(i) * 0.25f);
            sim::SetVehicleMatrix(car, sim::Rotation(0.0f, roll, 1.1f));
            Frame(16);
            if (i > 2) largest = std::fmax(largest, std::fabs(CameraRightUp()));
        }
        if (std::string(lock) == "on")
            EXPECT_LE(largest, 1e-6f);
        else
            EXPECT_GT(largest, 0.2f);
        sim::LeaveVehicle(sim::World.player);
        session_.reset();
    }
}

// vehicle-fov: the host is handed it in a vehicle, reached at 200 degrees a second; on foot the
// record's.
TEST_F(IniValues, VehicleFovIsTheFieldOfViewInAVehicle) {
    Start("vehicle-fov = 80\n");
    auto handed = [] {
        vt::CallCdecl<float>(sim::Pieces.fov[0], 1.0f);
        float fov;
        std::memcpy(&fov, &sim::Routines.fovRoutine.args[0], 4);
        return fov;
    };
    EXPECT_EQ(handed(), 100.0f);
    sim::EnterVehicle(sim::World.player, sim::Vehicles.vehicle[0]);
    std::vector<float> fovs;
    for (int i = 0; i < 4; ++i) {
        Frame(50);
        fovs.push_back(handed());
    }
    EXPECT_EQ(fovs, (std::vector<float>{90.0f, 80.0f, 80.0f, 80.0f}));
    sim::LeaveVehicle(sim::World.player);
    Frame(50);
    EXPECT_EQ(handed(), 90.0f);
}

// pad-dead-zone and pad-curve: the heading the pad turns the character by in one frame.
TEST_F(IniValues, PadDeadZoneAndCurveShapeThePadLook) {
    const struct {
        const char* ini;
        int16_t axis;
        float degrees; // 0.025 per unit of the shaped axis, sensitivity 1
    } cases[] = {
        {"", 64, 1.6f},
        {"pad-dead-zone = 0.25\n", 32, 0.0f},
        {"pad-dead-zone = 0.25\n", 80, 0.025f * 128 * (80.0f / 128 - 0.25f) / 0.75f},
        {"pad-curve = 2\n", 64, 0.025f * 32},
        {"pad-curve = 3\n", 128, 3.2f},
        {"pad-curve = 3\n", 150, 3.75f}, // past full deflection as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ini) + std::to_string(c.axis));
        Start(c.ini);
        const float before = sim::GetF32(sim::World.player + sim::kCharacterHeadingA);
        sim::Pad.lookLeftRight = static_cast<int16_t>(-c.axis); // negative turns left
        Frame(16);
        sim::Pad = {};
        const float after = sim::GetF32(sim::World.player + sim::kCharacterHeadingA);
        EXPECT_NEAR((after - before) * 57.295776f, c.degrees, 1e-3f);
        session_.reset();
    }
}

// The plug-in's attribute queries, by file name (its import of GetFileAttributesExA pointed here).
using GetAttributesEx = int(__attribute__((stdcall)) *)(const char*, int, void*);
GetAttributesEx g_getAttributesEx = nullptr;
int g_iniQueries = 0, g_recordQueries = 0;
int __attribute__((stdcall)) CountedGetAttributesEx(const char* name, int level, void* data) {
    if (std::string(name) == "Vantorel.ini") ++g_iniQueries;
    if (std::string(name) == "Vantorel.cfg") ++g_recordQueries;
    return g_getAttributesEx(name, level, data);
}

// A quiet frame asks for the settings file's attributes only: Vantorel.ini's are asked for once the
// clock has moved a quarter of a second on, so another program's edit is in use within that time; in
// every frame while the window is open.
TEST_F(IniValues, TheFileIsLookedAtFourTimesASecondWhileTheWindowIsClosed) {
    Start("; nothing set yet\n");
    fs::last_write_time("Vantorel.cfg", fs::file_time_type::clock::now() - std::chrono::hours(1));
    Frame(16);
    g_getAttributesEx = reinterpret_cast<GetAttributesEx>(sim::ReplacePluginImport(
        session_->Handle(), "GetFileAttributesExA", reinterpret_cast<void*>(&CountedGetAttributesEx)));
    ASSERT_NE(g_getAttributesEx, nullptr);
    g_iniQueries = g_recordQueries = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        Frame(16);
    const auto quarters = (std::chrono::steady_clock::now() - started) / std::chrono::milliseconds(250);
    EXPECT_EQ(g_recordQueries, 1000);
    EXPECT_LE(g_iniQueries, quarters + 1);
    // Another program's edit, read at the end of the first frame after the clock moved on (the
    // settings are read at drawing time, after the camera) and in use from the next.
    WriteIni("; nothing set yet\npad-dead-zone = 0.5\n");
    sim::SetSystemClockAhead(1);
    Frame(16);
    const float before = sim::GetF32(sim::World.player + sim::kCharacterHeadingA);
    sim::Pad.lookLeftRight = -32; // a quarter of full deflection: inside the dead zone
    Frame(16);
    EXPECT_EQ(sim::GetF32(sim::World.player + sim::kCharacterHeadingA), before);
    sim::Pad = {};
    // The window open: the file is looked at in every frame.
    sim::HoldChord(true);
    Frame(16);
    sim::HoldChord(false);
    g_iniQueries = 0;
    for (int i = 0; i < 10; ++i)
        Frame(16);
    EXPECT_EQ(g_iniQueries, 10);
}

// The window's second page makes the file when the player changes a value there, and a later change
// keeps the player's own lines.
TEST_F(IniValues, TheWindowMakesTheFileOnlyWhenAValueIsChanged) {
    fs::remove("Vantorel.ini");
    session_ = std::make_unique<sim::Session>(sim::kEdition10);
    ASSERT_TRUE(session_->Loaded());
    sim::ReadyGraphics();
    auto chord = [&] {
        sim::HoldChord(true);
        Frame(16);
        sim::HoldChord(false);
    };
    chord();
    sim::Mouse = {false, -1e5f, 1e5f}; // the cursor to the top left corner
    Frame(16);
    sim::Mouse = {false, 100.0f / 0.3f, -407.0f / 0.3f}; // onto "More settings"
    Frame(16);
    EXPECT_FALSE(fs::exists("Vantorel.ini")) << "opening the window changes nothing";
    sim::Mouse = {true, 0, 0};
    Frame(16);
    sim::Mouse = {};
    Frame(16);
    EXPECT_FALSE(fs::exists("Vantorel.ini")) << "turning the page changes nothing";
    sim::Mouse = {false, -75.0f / 0.3f, 322.0f / 0.3f}; // to (25, 85): head bob's left end
    Frame(16);
    sim::Mouse = {true, 0, 0};
    Frame(16);
    sim::Mouse = {};
    Frame(16);
    EXPECT_EQ(ReadIni(), "[Vantorel]\r\nhead-bob = 0\r\nhorizon-lock = off\r\nvehicle-fov = 0\r\n"
                         "pad-dead-zone = 0\r\npad-curve = 1\r\n");
    // The player's own file: a change keeps every other line as it was.
    WriteIni("; mine\n[Vantorel]\nhead-bob = 0.5   ; calmer\n\n[Other]\nkept = yes\n");
    Frame(16);
    sim::Mouse = {false, 0, 0};
    Frame(16);
    sim::Mouse = {true, 0, 0}; // the cursor is still on head bob's left end
    Frame(16);
    sim::Mouse = {};
    Frame(16);
    EXPECT_EQ(ReadIni(), "; mine\n[Vantorel]\nhead-bob = 0   ; calmer\n\n[Other]\nkept = yes\n");
    // A read-only file is the player's lock: a change in the window is in use but not saved, and it
    // is saved once the lock is lifted, the window closed by then.
    const std::string locked = ReadIni();
    ASSERT_TRUE(sim::SetReadOnly("Vantorel.ini", true));
    Frame(16);
    sim::Mouse = {false, 50.0f / 0.3f, 0}; // to (75, 85): a third of head bob's track
    Frame(16);
    sim::Mouse = {true, 0, 0};
    Frame(16);
    sim::Mouse = {};
    Frame(16);
    chord();
    Frame(16);
    EXPECT_EQ(ReadIni(), locked);
    std::ifstream log("Vantorel.log", std::ios::binary);
    const std::string logged(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(logged.find("settings not saved: Vantorel.ini is read-only"), std::string::npos) << logged;
    ASSERT_TRUE(sim::SetReadOnly("Vantorel.ini", false));
    sim::SetSystemClockAhead(1); // the next look at the file
    Frame(16);
    EXPECT_EQ(ReadIni(), "; mine\n[Vantorel]\nhead-bob = 0.33333334   ; calmer\n\n[Other]\nkept = yes\n");
    // Quiet frames, the window closed, open neither file.
    fs::last_write_time("Vantorel.ini", fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::last_write_time("Vantorel.cfg", fs::file_time_type::clock::now() - std::chrono::hours(1));
    sim::SetSystemClockAhead(2); // both looked at, and read once more for their new stamps
    Frame(16);
    const int opens = sim::PluginImports().fileOpens;
    for (int i = 0; i < 1000; ++i)
        Frame(16);
    EXPECT_EQ(sim::PluginImports().fileOpens, opens);
    sim::ShutDownHost(); // the window's pictures go with the host's graphics
}

} // namespace
