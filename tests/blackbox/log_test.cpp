// The log "Vantorel.log" as a player finds it in the working folder after a session.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/host_call.h"
#include "scratch_dir.h"
#include "sim/host/clock.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/os.h"
#include "sim/host/plugin_imports.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/host/winapi.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/models.h"
#include "tests/host_bytes.h"
#include "tests/settings_file_bytes.h"
#include "vantorel_version.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLog = "Vantorel.log";
constexpr const char* kCfg = "Vantorel.cfg";
constexpr const char* kTemp = "Vantorel.cfg.tmp";

std::string ReadLog() {
    std::ifstream in(kLog, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines joined with the line ends the log has.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

// The first lines of every log: when the plug-in started (the simulator's clock gives a fixed time)
// and its version.
constexpr const char* kStarted = "started 2001-02-03 04:05:06 (local time)";
std::string Head() {
    return std::string(kStarted) + "\r\nVantorel " + vt::kVersion;
}

void Frames(int count) {
    for (int i = 0; i < count; ++i) {
        sim::CameraNext = {};
        sim::RunFrame(16);
    }
}

constexpr const char* kBuilt = "first-person animations: all 32 loaded from ANIM\\FPS.IFP";
constexpr const char* kEdition10Line = "game edition 1.0 recognised";
constexpr const char* kNoEdition =
    "game edition not recognised (Vantorel knows 1.0 and 1.1): nothing was installed, "
    "the game runs without Vantorel";
constexpr const char* kEdition11Line = "game edition 1.1 recognised";
// What each of the two set-ups says when it cannot build the set.
std::string NotBuiltTwice(const std::string& why) {
    const std::string line =
        "first-person animations not loaded: " + why + "; the game's own animations will play";
    return Lines({line, line});
}

// The first patched instruction of each edition (the first thing recognition looks at) and the
// start of the pages an image that is smaller than the host lacks.
constexpr uint32_t kFirstCheck10 = 0x46E715;
constexpr uint32_t kFirstCheck11 = 0x46E6F5;
constexpr uint32_t kOtherImageEnd = 0x480000;
constexpr const char* kFirstCheckBytes = "D9 84 24 74 01";

enum class Image { AsLaid, FirstCheckChanged, NoAccessFrom480000 };
enum class AnimFile { None, Whole, WithoutFireUzi, BlockRenamed };

struct StartCase {
    const char* what;
    int edition;
    Image image;
    AnimFile file;
    // The log expected, given the host's image as start-up saw it.
    std::string (*expected)();
};

const StartCase kStartCases[] = {
    {"1.0 with the file", sim::kEdition10, Image::AsLaid, AnimFile::Whole,
     [] {
         return Lines({Head(), kEdition10Line, kBuilt});
     }},
    {"1.1 with the file", sim::kEdition11, Image::AsLaid, AnimFile::Whole,
     [] {
         return Lines({Head(), kEdition11Line, kBuilt});
     }},
    {"1.0 without the file", sim::kEdition10, Image::AsLaid, AnimFile::None,
     [] {
         return Lines({Head(), kEdition10Line}) + NotBuiltTwice("ANIM\\FPS.IFP is missing or cannot be read");
     }},
    {"1.1 without the file", sim::kEdition11, Image::AsLaid, AnimFile::None,
     [] {
         return Lines({Head(), kEdition11Line}) + NotBuiltTwice("ANIM\\FPS.IFP is missing or cannot be read");
     }},
    {"1.0, a file without one animation", sim::kEdition10, Image::AsLaid, AnimFile::WithoutFireUzi,
     [] {
         return Lines({Head(), kEdition10Line}) +
                NotBuiltTwice("ANIM\\FPS.IFP lacks the animation \"fire_uzi\"");
     }},
    {"1.0, a file with another block", sim::kEdition10, Image::AsLaid, AnimFile::BlockRenamed,
     [] {
         return Lines({Head(), kEdition10Line}) +
                NotBuiltTwice(
                    "ANIM\\FPS.IFP is no first-person animation file (it has no set named \"fps\")");
     }},
    {"1.0 with one byte changed", sim::kEdition10, Image::FirstCheckChanged, AnimFile::Whole,
     [] {
         return Lines({Head(), kNoEdition,
                       std::string("  not 1.0: at 0x0046E715 the game has D9 84 7E 74 01 where 1.0 has ") +
                           kFirstCheckBytes,
                       "  not 1.1: at 0x0046E6F5 the game has " + host_bytes::Hex(kFirstCheck11, 5) +
                           " where 1.1 has " + kFirstCheckBytes});
     }},
    {"1.1 with one byte changed", sim::kEdition11, Image::FirstCheckChanged, AnimFile::None,
     [] {
         return Lines({Head(), kNoEdition,
                       "  not 1.0: at 0x0046E715 the game has " + host_bytes::Hex(kFirstCheck10, 5) +
                           " where 1.0 has " + kFirstCheckBytes,
                       std::string("  not 1.1: at 0x0046E6F5 the game has D9 84 7E 74 01 where 1.1 has ") +
                           kFirstCheckBytes});
     }},
    {"1.0 image without access from 0x480000", sim::kEdition10, Image::NoAccessFrom480000, AnimFile::Whole,
     [] {
         return Lines({Head(), kNoEdition,
                       "  not 1.0: nothing can be read at 0x00493329, where 1.0 has 74 05",
                       "  not 1.1: at 0x0046E6F5 the game has " + host_bytes::Hex(kFirstCheck11, 5) +
                           " where 1.1 has " + kFirstCheckBytes});
     }},
};

class LogAtStartUp : public ::testing::TestWithParam<StartCase> {};

// Start-up, the host's animation set-up twice and a few quiet frames. A second set-up that finds the
// set built adds nothing; one that finds none tries again and says again why it failed.
TEST_P(LogAtStartUp, SaysWhatWasRecognisedAndBuilt) {
    const StartCase& c = GetParam();
    ScratchDir dir;
    if (c.file == AnimFile::Whole) sim::WriteTestAnimationFile();
    if (c.file == AnimFile::WithoutFireUzi) sim::WriteTestAnimationFile("fire_uzi");
    if (c.file == AnimFile::BlockRenamed) sim::WriteTestAnimationFile(nullptr, "fps2");
    {
        std::ofstream stale(kLog, std::ios::binary);
        stale << "the previous session's log\r\n";
    }
    sim::LayHostImage(c.edition);
    const uint32_t changed = (c.edition == sim::kEdition11 ? kFirstCheck11 : kFirstCheck10) + 2;
    if (c.image == Image::FirstCheckChanged)
        sim::PutU8(changed, static_cast<uint8_t>(sim::GetU8(changed) ^ 0x5A));
    void* rest = sim::At<void>(kOtherImageEnd);
    const size_t restSize = sim::kImageEnd - kOtherImageEnd;
    if (c.image == Image::NoAccessFrom480000) {
        ASSERT_EQ(mprotect(rest, restSize, PROT_NONE), 0);
    }
    const std::string expected = c.expected();

    void* plugin = sim::LoadPlugin(sim::DefaultPluginPath());
    if (c.image == Image::NoAccessFrom480000) sim::RestoreHostProtections();
    ASSERT_NE(plugin, nullptr) << sim::LoaderError();
    vt::CallCdecl<void>(sim::Pieces.animSetup);
    vt::CallCdecl<void>(sim::Pieces.animSetup);
    Frames(3);
    EXPECT_EQ(ReadLog(), expected) << c.what;
    sim::DestroyGroupTable(); // the host's shutdown, which frees the set
    sim::UnloadPlugin(plugin);
    ASSERT_FALSE(sim::PluginStillLoaded(sim::DefaultPluginPath()));
}

INSTANTIATE_TEST_SUITE_P(Cases, LogAtStartUp, ::testing::ValuesIn(kStartCases));

class LogInSession : public ::testing::Test {
  protected:
    ScratchDir dir_;
    void SetUp() override { sim::WriteTestAnimationFile(); }
};

// A save that fails in every one of 1,000 frames gives one line, the first time, which names the
// step that failed. (Tests run as root, whom no permission bits stop, so the settings are kept from
// the disk by other means: a folder at the file's name, the read-only mark the settings file's
// attributes report, new files or writes refused through the plug-in's imports, another program
// holding the file open, and a file cut short every frame so that every frame has a record to write.)
TEST_F(LogInSession, ASaveFailingEveryFrameIsLoggedOnce) {
    enum Obstacle {
        FolderAtFile,
        ReadOnlyWithoutNewFile,
        ReadOnly,
        InPlaceOnly,
        NewFileNotWritten,
        HeldSharingWrites,
        Held
    };
    const struct {
        Obstacle obstacle;
        std::string line;
    } cases[] = {
        {FolderAtFile,
         "settings: Vantorel.cfg could not be read (it is a folder); the settings in use are kept, and the "
         "file is not written until it can be read"},
        {ReadOnlyWithoutNewFile,
         "settings not saved: Vantorel.cfg is read-only, so it is left as it is; changes "
         "made in the settings window last until the game ends"},
        {ReadOnly,
         "settings not saved: Vantorel.cfg is read-only, so it is left as it is; changes made in the "
         "settings window last until the game ends"},
        {InPlaceOnly,
         "settings: Vantorel.cfg.tmp could not be made (Permission denied), so the settings were written "
         "straight into Vantorel.cfg"},
        {NewFileNotWritten,
         "settings: Vantorel.cfg.tmp could not be written (Input/output error), so the settings were "
         "written straight into Vantorel.cfg"},
        {HeldSharingWrites,
         "settings: Vantorel.cfg could not be replaced in one step (another program may have "
         "it open), so the settings were written straight into it"},
        {Held,
         "settings not saved: Vantorel.cfg could not be written (Permission denied; Vantorel.cfg.tmp could "
         "not take its place); the settings in use are kept and saved as soon as the file can be written"},
    };
    const settings_bytes::Bytes shortFile(12, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove_all(kTemp);
        fs::remove_all(kCfg);
        if (c.obstacle == ReadOnlyWithoutNewFile) fs::create_directory(kTemp);
        if (c.obstacle == FolderAtFile) fs::create_directory(kCfg);
        if (c.obstacle != FolderAtFile) settings_bytes::WriteFile(kCfg, shortFile);
        if (c.obstacle == ReadOnlyWithoutNewFile || c.obstacle == ReadOnly) {
            ASSERT_EQ(chmod(kCfg, 0444), 0);
        }
        sim::Session session(sim::kEdition10);
        ASSERT_TRUE(session.Loaded()) << session.Error();
        if (c.obstacle == HeldSharingWrites) sim::HoldFile(kCfg, 1 | 2);
        if (c.obstacle == Held) sim::HoldFile(kCfg, 1);
        if (c.obstacle == InPlaceOnly) sim::RefuseNewFiles(EACCES);
        vt::CallCdecl<void>(sim::Pieces.animSetup);
        const bool inPlace = c.obstacle == InPlaceOnly || c.obstacle == NewFileNotWritten;
        for (int i = 0; i < 1000; ++i) {
            if (inPlace || c.obstacle == HeldSharingWrites || c.obstacle == Held)
                settings_bytes::WriteFile(kCfg, shortFile);
            if (c.obstacle == NewFileNotWritten) sim::CutPluginWrites(16, 1); // the new file's write only
            Frames(1);
        }
        sim::ReleaseHeldFile();
        sim::RefuseNewFiles(0);
        EXPECT_EQ(ReadLog(), Lines({Head(), kEdition10Line, kBuilt, c.line}));
        if (inPlace || c.obstacle == HeldSharingWrites) {
            EXPECT_EQ(fs::file_size(kCfg), settings_bytes::kRecordSize) << "the fallback did write";
        }
        if (c.obstacle == ReadOnly) {
            EXPECT_FALSE(fs::exists(kTemp)) << "no new file for a read-only settings file";
        }
        if (fs::exists(kCfg)) fs::permissions(kCfg, fs::perms::owner_read | fs::perms::owner_write);
        sim::DestroyGroupTable();
    }
}

// The log starts with the local date and time the system gives at start-up.
TEST_F(LogInSession, TheFirstLineIsTheLocalTimeOfTheStart) {
    struct Clock { // the fixed time again for the tests that follow, however this one ends
        Clock() { sim::SetLocalTime({2031, 12, 30, 23, 59, 58, 999}); }
        ~Clock() { sim::SetLocalTime(sim::kFixedLocalTime); }
    } clock;
    sim::Session session(sim::kEdition10);
    ASSERT_TRUE(session.Loaded()) << session.Error();
    const std::string log = ReadLog();
    EXPECT_EQ(log.substr(0, log.find('\n') + 1), "started 2031-12-30 23:59:58 (local time)\r\n");
}

// Whatever stands in the log's way, the plug-in is installed, builds its animations, keeps its
// settings file and turns first-person mode on as it does with a log.
TEST_F(LogInSession, AnUnwritableLogChangesNothingElse) {
    enum Obstacle { FolderAtLog, FullDiskAtLog };
    for (Obstacle o : {FolderAtLog, FullDiskAtLog}) {
        SCOPED_TRACE(o == FolderAtLog ? "a folder at the log's name" : "a disk that is full for the log");
        fs::remove_all(kCfg);
        fs::remove_all(kLog);
        if (o == FolderAtLog) fs::create_directory(kLog);
        if (o == FullDiskAtLog) {
            ASSERT_EQ(symlink("/dev/full", kLog), 0);
        }
        sim::Session session(sim::kEdition10);
        ASSERT_TRUE(session.Loaded()) << session.Error();
        const uint8_t skipByte = sim::GetU8(sim::map::kCameraSkipSite);
        vt::CallCdecl<void>(sim::Pieces.animSetup);
        EXPECT_NE(sim::GetU32(sim::GroupTable() + 8 * 25), 0u) << "group 25 built";
        Frames(1);
        EXPECT_EQ(settings_bytes::ReadFile(kCfg), settings_bytes::Defaults());
        sim::CameraNext = {.zoom = 4.0f};
        sim::RunFrame(16);
        sim::CameraNext = {.zoom = 1.0f};
        sim::RunFrame(16);
        EXPECT_NE(sim::GetU8(sim::map::kCameraSkipSite), skipByte) << "first-person mode on";
        EXPECT_EQ(o == FolderAtLog ? fs::is_directory(kLog) : fs::is_symlink(kLog), true);
        sim::DestroyGroupTable();
    }
}

// With the game's classic control configuration first-person mode never comes on; the first time
// the zoom would have turned it on, the log says why, and only then.
TEST_F(LogInSession, TheClassicControlsKeepingTheModeOffAreSaidOnce) {
    const std::string classic = "first-person mode kept off: the game's controls are set to the classic "
                                "configuration, and first-person mode needs the standard one";
    enum Where { OnFoot, InVehicle, SwitchedInTheMode };
    for (Where where : {OnFoot, InVehicle, SwitchedInTheMode}) {
        SCOPED_TRACE(where == OnFoot      ? "on foot"
                     : where == InVehicle ? "in a vehicle"
                                          : "switched in the mode");
        sim::Session session(sim::kEdition10);
        ASSERT_TRUE(session.Loaded()) << session.Error();
        const uint8_t skipByte = sim::GetU8(sim::map::kCameraSkipSite);
        auto modeOn = [&] { return sim::GetU8(sim::map::kCameraSkipSite) != skipByte; };
        if (where == InVehicle) sim::SetPlayerInVehicle(true);
        auto zoomIn = [&] {
            if (where == InVehicle) {
                sim::CameraNext = {.vehicleZoomWord = 0x40A0};
                sim::RunFrame(16);
                sim::CameraNext = {.vehicleZoomWord = 0};
            } else {
                sim::CameraNext = {.zoom = 4.0f};
                sim::RunFrame(16);
                sim::CameraNext = {.zoom = 1.0f};
            }
            sim::RunFrame(16);
        };
        if (where == SwitchedInTheMode) {
            zoomIn();
            ASSERT_TRUE(modeOn());
        }
        sim::SetHostModeByte(1);
        // The zoom on its way, not yet where it turns the mode on: nothing to say.
        sim::CameraNext = {.zoom = 2.0f, .vehicleZoomWord = 0x40A0};
        sim::RunFrame(16);
        EXPECT_FALSE(modeOn());
        if (where != SwitchedInTheMode) {
            EXPECT_EQ(ReadLog(), Lines({Head(), kEdition10Line}));
        }
        for (int round = 0; round < 3; ++round) {
            zoomIn();
            EXPECT_FALSE(modeOn()) << round;
        }
        EXPECT_EQ(ReadLog(), Lines({Head(), kEdition10Line, classic}));
        // Back to the standard configuration, the zoom where it is turns the mode on.
        sim::SetHostModeByte(0);
        sim::RunFrame(16);
        EXPECT_TRUE(modeOn());
        EXPECT_EQ(ReadLog(), Lines({Head(), kEdition10Line, classic}));
    }
}

} // namespace
