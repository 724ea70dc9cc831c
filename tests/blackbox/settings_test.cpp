// The settings file "Vantorel.cfg" as another program sees it: created, re-read and rewritten every
// host frame by the plug-in loaded into a simulated host.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fov_in_mode.h"
#include "kit/host_call.h"
#include "scratch_dir.h"
#include "sim/draw/render.h"
#include "sim/host/clock.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/plugin_chord.h"
#include "sim/host/plugin_imports.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/host/winapi.h"
#include "sim/world/camera.h"
#include "sim/world/input.h"
#include "tests/settings_file_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace settings_bytes;

constexpr const char* kFile = "Vantorel.cfg";
constexpr const char* kTemp = "Vantorel.cfg.tmp";
constexpr const char* kLog = "Vantorel.log";

std::string LogText() {
    const Bytes log = ReadFile(kLog);
    return std::string(log.begin(), log.end());
}

// A record with every field away from its default.
Bytes Custom() {
    Bytes b = Defaults();
    PutI32(b, 0, 17);
    PutI32(b, 4, 75);
    PutF32(b, 8, 90.0f);
    PutF32(b, 12, 72.5f);
    PutF32(b, 20, 2.5f);
    b[28] = 0x01;
    b[30] = 0xAB; // padding is kept as read
    PutF32(b, 36, 0.125f);
    PutF32(b, 44 + 69 * 12 + 8, -0.2f);
    return b;
}

// Another program writes the field of view into the file in place, the file's size unchanged.
void EditFov(float fov) {
    std::FILE* f = std::fopen(kFile, "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 8, SEEK_SET);
    std::fwrite(&fov, 4, 1, f);
    std::fclose(f);
}

using FileClock = fs::file_time_type::clock;

class SettingsFile : public ::testing::Test {
  protected:
    ScratchDir dir_;
    sim::Session session_{sim::kEdition10};
    void SetUp() override { ASSERT_TRUE(session_.Loaded()) << session_.Error(); }
    void TearDown() override {
        sim::ReleaseHeldFile();
        sim::ReleaseAllKeys();
        sim::RestoreShare();
        sim::SetSystemClockAhead(0);
    }
    void Frame() {
        sim::CameraNext = {};
        sim::RunFrame(16);
    }
    // The window chord (by default that of the default settings) pressed for one frame, then released.
    void Chord(int key1 = sim::kChordKey1, int key2 = sim::kChordKey2) {
        sim::SetKeyHeld(key1, true);
        sim::SetKeyHeld(key2, true);
        Frame();
        sim::ReleaseAllKeys();
    }
    // The player opens the window with Custom()'s chord, drags the field of view to the end of its
    // track (120) and closes the window again. The host's graphics must be ready.
    void EditFovInWindow() {
        Chord(17, 75);
        sim::Mouse = {false, -1e5f, 1e5f}; // the cursor to the window's top left corner
        Frame();
        sim::Mouse = {true, 600.0f, -500.0f}; // onto the field of view's track past its end, pressed
        Frame();
        sim::Mouse = {};
        Frame();
        Chord(17, 75);
    }
    // Another program sets the file's last write an hour back, as if it had not been touched for that
    // long, and a frame takes that in: from then on a frame in which nothing changes is quiet.
    void Age() {
        fs::last_write_time(kFile, FileClock::now() - std::chrono::hours(1));
        Frame();
    }
    // The plug-in's own write, from a settled file and the clock as it is: another program puts a
    // field of view that is not a number into the file, which the frame replaces in the record and so
    // writes back (PreviousFileSaved).
    void OwnWrite();
};

TEST_F(SettingsFile, NoFileGivesTheDefaults) {
    Frame();
    const Bytes file = ReadFile(kFile);
    ASSERT_EQ(file.size(), kRecordSize);
    const Bytes head = {0x12, 0, 0, 0, 0x42, 0, 0, 0};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), head);
    EXPECT_EQ(Bytes(file.begin() + 28, file.begin() + 32), Bytes({0xFF, 0xFF, 0x00, 0x00}));
    EXPECT_EQ(file, Defaults());
    EXPECT_FALSE(fs::exists(kTemp));
    EXPECT_EQ(FovInMode(), 100.0f);
}

TEST_F(SettingsFile, AFileIsReadEveryFrameAndWrittenBack) {
    WriteFile(kFile, Custom());
    Frame();
    EXPECT_EQ(ReadFile(kFile), Custom());
    Bytes changed = Custom();
    PutF32(changed, 8, 75.0f); // another program edits the file between two frames
    WriteFile(kFile, changed);
    EXPECT_EQ(FovInMode(), 75.0f);
    EXPECT_EQ(ReadFile(kFile), changed);
}

TEST_F(SettingsFile, AShortFileOnTheFirstFrameFillsItsBytesOverTheDefaults) {
    Bytes ten = {21, 0, 0, 0, 22, 0, 0, 0, 0x11, 0x22};
    WriteFile(kFile, ten);
    Frame();
    Bytes expected = Defaults();
    std::copy(ten.begin(), ten.end(), expected.begin());
    EXPECT_EQ(ReadFile(kFile), expected) << "repaired to a whole record";
}

TEST_F(SettingsFile, ALaterShortFileKeepsThePreviousValuesPastItsEnd) {
    WriteFile(kFile, Custom());
    Frame();
    const Bytes ten = {21, 0, 0, 0, 22, 0, 0, 0, 0x11, 0x22};
    WriteFile(kFile, ten);
    Frame();
    Bytes expected = Custom();
    std::copy(ten.begin(), ten.end(), expected.begin());
    EXPECT_EQ(ReadFile(kFile), expected);
}

TEST_F(SettingsFile, AnOverlongFileIsReadUpToTheRecordAndTruncated) {
    Bytes longer = Custom();
    longer.resize(1000, 0x77);
    WriteFile(kFile, longer);
    Frame();
    EXPECT_EQ(ReadFile(kFile), Custom());
}

TEST_F(SettingsFile, NonFiniteFloatsBecomeTheirDefaultsFiniteOnesStay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Bytes b = Custom();
    PutF32(b, 8, nan);           // field of view
    PutF32(b, 12, inf);          // aim A
    PutF32(b, 16, -inf);         // aim B
    PutF32(b, 20, nan);          // mouse sensitivity
    PutF32(b, 24, -nan);         // gamepad sensitivity
    PutF32(b, 36, inf);          // camera offset y
    PutF32(b, 44 + 5 * 12, nan); // vehicle model 95, x
    PutF32(b, 44 + 69 * 12 + 8, -inf);
    PutF32(b, 40, 7.5f); // out of the window's range, but a number: kept
    WriteFile(kFile, b);
    Frame();
    const Bytes file = ReadFile(kFile);
    ASSERT_EQ(file.size(), kRecordSize);
    EXPECT_EQ(F32(file, 8), 100.0f);
    EXPECT_EQ(F32(file, 12), 85.0f);
    EXPECT_EQ(F32(file, 16), 70.0f);
    EXPECT_EQ(F32(file, 20), 1.0f);
    EXPECT_EQ(F32(file, 24), 1.0f);
    EXPECT_EQ(F32(file, 36), 0.0f);
    EXPECT_EQ(F32(file, 44 + 5 * 12), 0.0f);
    EXPECT_EQ(F32(file, 44 + 69 * 12 + 8), 0.0f);
    EXPECT_EQ(F32(file, 40), 7.5f);
    EXPECT_EQ(file[28], 0x01);
    EXPECT_EQ(file[30], 0xAB);
    WriteFile(kFile, b);
    EXPECT_EQ(FovInMode(), 100.0f) << "the host never sees the NaN";
}

// ---- Writing only what changed ----

// What identifies the file on disk: a replace makes a new file, a write changes the time.
struct OnDisk {
    ino_t inode;
    timespec modified;
};
OnDisk Stat(const char* path) {
    struct stat st {};
    EXPECT_EQ(stat(path, &st), 0) << path;
    return {st.st_ino, st.st_mtim};
}
void ExpectUntouched(const OnDisk& before, const char* path) {
    const OnDisk now = Stat(path);
    EXPECT_EQ(now.inode, before.inode) << "replaced";
    EXPECT_EQ(now.modified.tv_sec, before.modified.tv_sec) << "written";
    EXPECT_EQ(now.modified.tv_nsec, before.modified.tv_nsec) << "written";
}

TEST_F(SettingsFile, QuietFramesLeaveTheFileAlone) {
    for (bool fromDefaults : {true, false}) {
        SCOPED_TRACE(fromDefaults ? "file made by the first frame" : "file written by the player");
        fs::remove(kFile);
        if (!fromDefaults) WriteFile(kFile, Custom());
        Frame();
        const Bytes content = ReadFile(kFile);
        const OnDisk before = Stat(kFile);
        const int replaces = sim::MoveFileExACalls();
        for (int i = 0; i < 200; ++i)
            Frame();
        EXPECT_EQ(sim::MoveFileExACalls(), replaces);
        ExpectUntouched(before, kFile);
        EXPECT_EQ(ReadFile(kFile), content);
        EXPECT_EQ(content, fromDefaults ? Defaults() : Custom());
    }
}

TEST_F(SettingsFile, AnEditByAnotherProgramIsUsedAndLeftAsWritten) {
    WriteFile(kFile, Custom());
    Frame();
    Bytes changed = Custom();
    PutF32(changed, 8, 75.0f);
    PutF32(changed, 44 + 3 * 12, 0.05f);
    WriteFile(kFile, changed); // between two frames, in place
    const OnDisk written = Stat(kFile);
    const int replaces = sim::MoveFileExACalls();
    EXPECT_EQ(FovInMode(), 75.0f);
    EXPECT_EQ(sim::MoveFileExACalls(), replaces);
    ExpectUntouched(written, kFile);
    EXPECT_EQ(ReadFile(kFile), changed);
}

TEST_F(SettingsFile, AFileThatIsNotTheRecordIsWrittenInTheSameFrame) {
    const Bytes ten = {21, 0, 0, 0, 22, 0, 0, 0, 0x11, 0x22};
    Bytes tenOverCustom = Custom();
    std::copy(ten.begin(), ten.end(), tenOverCustom.begin());
    Bytes longer = Custom();
    longer.resize(kRecordSize + 1, 0x77);
    Bytes nan = Custom();
    PutF32(nan, 20, std::numeric_limits<float>::quiet_NaN());
    Bytes nanFixed = Custom();
    PutF32(nanFixed, 20, 1.0f);
    Bytes defaults = Defaults();
    defaults[30] = Custom()[30]; // the padding stays as it was
    const struct {
        const char* what;
        Bytes file; // empty: the file is removed
        Bytes expected;
    } cases[] = {
        {"short", ten, tenOverCustom},
        {"removed", {}, defaults},
        {"one byte too long", longer, Custom()},
        {"a NaN replaced in the record", nan, nanFixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(kFile, Custom());
        Frame();
        if (c.file.empty())
            fs::remove(kFile);
        else
            WriteFile(kFile, c.file);
        Frame();
        EXPECT_EQ(ReadFile(kFile), c.expected);
    }
}

// ---- Saving never loses the previous file, and never silently stops ----

// A record the next save would change: the file's NaN field of view becomes 100 in the record.
Bytes PreviousFile() {
    Bytes b = Custom();
    PutF32(b, 8, std::numeric_limits<float>::quiet_NaN());
    return b;
}
Bytes PreviousFileSaved() {
    Bytes b = Custom();
    PutF32(b, 8, 100.0f);
    return b;
}

// A save puts a new file in the settings file's place in one step, and says nothing. When no new
// file can be made (a folder that does not allow new files), or it may not take the settings file's
// place (another program has the file open and lets others write it but not replace it), the record
// goes over the settings file itself, whole, whatever length the file had, and no new file is left
// behind.
TEST_F(SettingsFile, ASaveReplacesTheFileOrElseWritesTheRecordOverIt) {
    enum Obstacle { Nothing, NoNewFiles, ReplaceRefused };
    const char* const obstacles[] = {"nothing in the way", "a folder that does not allow new files",
                                     "another program has the file open, sharing writes only"};
    Bytes shortFile = PreviousFile();
    shortFile.resize(12);
    Bytes longFile = PreviousFile();
    longFile.resize(1000, 0x77);
    const struct {
        const char* what;
        Bytes file;
        Bytes expected;
    } files[] = {
        {"a whole file", PreviousFile(), PreviousFileSaved()},
        {"a short file", shortFile, PreviousFileSaved()},
        {"an over-long file", longFile, PreviousFileSaved()},
    };
    for (int o = Nothing; o <= ReplaceRefused; ++o) {
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(obstacles[o]) + ", " + f.what);
            WriteFile(kFile, Custom());
            Frame(); // the record in memory is Custom() from here on
            WriteFile(kFile, f.file);
            if (o == NoNewFiles) sim::RefuseNewFiles(EACCES);
            if (o == ReplaceRefused) sim::HoldFile(kFile, 1 | 2);
            const int replaces = sim::MoveFileExACalls();
            const ino_t inode = Stat(kFile).inode;
            const std::string log = LogText();
            Frame();
            sim::ReleaseHeldFile();
            sim::RefuseNewFiles(0);
            EXPECT_EQ(ReadFile(kFile), f.expected);
            EXPECT_EQ(sim::MoveFileExACalls() - replaces, o == NoNewFiles ? 0 : 1);
            EXPECT_EQ(Stat(kFile).inode != inode, o == Nothing) << "replaced, not written in place";
            if (o == Nothing) {
                EXPECT_EQ(LogText(), log) << "an ordinary save is not logged";
            }
            EXPECT_FALSE(fs::exists(fs::symlink_status(kTemp))) << "no new file left behind";
            Frame();
            EXPECT_EQ(ReadFile(kFile), f.expected);
            EXPECT_EQ(FovInMode(), 100.0f);
        }
    }
}

// When no write reaches the disk, the settings in use stay and the file is as it was: one at most a
// record long is written over from its start and never cut first, so it does not pass through an
// empty state. (A child of the test may store no byte in any file: the limit on the size of the files
// it writes is 0, and the signal a write past it raises is ignored.)
TEST_F(SettingsFile, AWriteThatFailsLeavesTheFileAsItWas) {
    Bytes shortFile = PreviousFile();
    shortFile.resize(12); // the field of view that is not a number included
    for (const Bytes& before : {PreviousFile(), shortFile}) {
        SCOPED_TRACE(std::to_string(before.size()) + " bytes before");
        WriteFile(kFile, before);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            rlimit limit{};
            std::signal(SIGXFSZ, SIG_IGN);
            if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
            limit.rlim_cur = 0;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
            Frame();
            _exit(FovInMode() == 100.0f ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the settings in use are not the file's; 3: no limit";
        EXPECT_EQ(ReadFile(kFile), before);
        EXPECT_FALSE(fs::exists(kTemp)) << "no new file left behind";
    }
}

// The read-only attribute is the player's lock: checked before anything is made, so in no frame is
// the file written, replaced or made writable, nor a new file made beside it, whatever the file
// holds (here a field of view that is not a number, which the record replaces).
TEST_F(SettingsFile, AReadOnlyFileIsNeverWrittenOrReplaced) {
    for (bool folderAtTemp : {false, true}) {
        SCOPED_TRACE(folderAtTemp ? "no new file can be made" : "a new file could be made");
        if (fs::exists(kFile)) {
            ASSERT_EQ(chmod(kFile, 0644), 0);
        }
        WriteFile(kFile, PreviousFile());
        ASSERT_EQ(chmod(kFile, 0444), 0);
        if (folderAtTemp) fs::create_directory(kTemp);
        const OnDisk before = Stat(kFile);
        const int replaces = sim::MoveFileExACalls();
        for (int i = 0; i < 30; ++i) {
            Frame();
            ASSERT_EQ(fs::exists(kTemp), folderAtTemp) << "a new file in frame " << i;
        }
        EXPECT_EQ(sim::MoveFileExACalls(), replaces);
        ExpectUntouched(before, kFile);
        EXPECT_EQ(fs::status(kFile).permissions() & fs::perms::all, fs::perms(0444)) << "still locked";
        EXPECT_EQ(ReadFile(kFile), PreviousFile());
        EXPECT_EQ(FovInMode(), 100.0f);
        fs::remove_all(kTemp);
    }
}

// A change made in the window that no save could store (another program holds the file open and
// lets others only read it) stays in force: the file's old contents, read again meanwhile, do not
// undo it, and it is saved once the file can be written. The window sets the aiming fields of view
// to the field of view less 15 and 30 whenever it is drawn.
TEST_F(SettingsFile, AChangeNoSaveCouldStoreIsKeptUntilASaveSucceeds) {
    sim::ReadyGraphics();       // the window is drawn from then on
    WriteFile(kFile, Custom()); // field of view 90, aiming 72.5 and 70
    Frame();
    sim::HoldFile(kFile, 1);
    Chord(17, 75); // Custom()'s chord: the window opens and changes the aiming fields in the record
    Frame();
    Chord(17, 75); // and closes
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(ReadFile(kFile), Custom()) << "nothing could be written";
    sim::ReleaseHeldFile();
    Frame();
    Bytes changed = Custom();
    PutF32(changed, 12, 75.0f);
    PutF32(changed, 16, 60.0f);
    EXPECT_EQ(ReadFile(kFile), changed);
    sim::ShutDownHost();
}

// A save that fails part-way (a failing drive: every write stops after 16 bytes) leaves the record as
// the save meant to store it: the half-written file is the plug-in's own doing, not another
// program's edit, so the next frames do not take it in (the aiming fields changed in the window while
// the file could not be written, of which only the first reached the file), and the save is tried
// again until it succeeds.
TEST_F(SettingsFile, AWriteThatFailsPartWayIsNotTakenForAnEdit) {
    sim::ReadyGraphics();
    WriteFile(kFile, Custom()); // field of view 90, aiming 72.5 and 70
    Frame();
    Age();
    sim::HoldFile(kFile, 1); // another program lets others only read it: no save can store a change
    Chord(17, 75);           // Custom()'s chord: the window opens and sets the aiming fields to 75 and 60
    Frame();
    Chord(17, 75); // and closes
    sim::ReleaseHeldFile();
    sim::CutPluginWrites(16);
    for (int i = 0; i < 5; ++i)
        Frame();
    const Bytes half = ReadFile(kFile);
    ASSERT_EQ(F32(half, 12), 75.0f) << "the write's first 16 bytes reached the file";
    ASSERT_EQ(F32(half, 16), 70.0f) << "and no more";
    sim::CutPluginWrites(sim::kWholeWrites);
    Frame();
    Bytes changed = Custom();
    PutF32(changed, 12, 75.0f);
    PutF32(changed, 16, 60.0f);
    EXPECT_EQ(ReadFile(kFile), changed) << "the record as the window left it, saved";
    sim::ShutDownHost();
}

// A share that is briefly unreachable: the attribute query fails with a network error, and the C
// runtime reports every open as "no such file". Only the query's "not found" means the defaults, so
// the settings in use stay, nothing is written, and once the share answers the file is read as it is.
TEST_F(SettingsFile, OnlyAFileTheSystemDoesNotFindMeansTheDefaults) {
    constexpr unsigned long kBadNetworkPath = 53; // ERROR_BAD_NETPATH
    WriteFile(kFile, Custom());                   // field of view 90
    Frame();
    Age();
    sim::LoseShare(kBadNetworkPath);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(FovInMode(), 90.0f) << "the record in use";
    sim::RestoreShare();
    EXPECT_EQ(ReadFile(kFile), Custom());
    EditFov(75.0f);
    EXPECT_EQ(FovInMode(), 75.0f);
    fs::remove(kFile);
    EXPECT_EQ(FovInMode(), 100.0f) << "a file that is not there: the defaults";
}

// A file that is there but cannot be opened or read keeps the record as it is and is not written
// over, not even with a change made in the window meanwhile: only a file that is not there at all
// means the defaults. Where the file may not be read (tests run as root, whom no permission bits
// stop, so a child of the test drops them) it is not replaced either, though the folder would let a
// new file take its place.
TEST_F(SettingsFile, AFileThatCannotBeReadKeepsTheRecordAndIsLeftAlone) {
    constexpr uid_t kNobody = 65534;
    enum Obstacle { HeldWithoutSharing, FolderAtFile, NoReadPermission };
    const struct {
        Obstacle obstacle;
        const char* what;
    } kObstacles[] = {{HeldWithoutSharing, "another program holds it without sharing"},
                      {FolderAtFile, "a folder of that name"},
                      {NoReadPermission, "no permission to read it"}};
    sim::ReadyGraphics();
    // What the frames must do meanwhile: 0 when they did, 1 the record did not stay, 2 the window's
    // change is not in force.
    const auto frames = [this] {
        for (int i = 0; i < 3; ++i)
            Frame();
        if (FovInMode() != 90.0f) return 1;
        EditFovInWindow();
        return FovInMode() == 120.0f ? 0 : 2;
    };
    for (const auto& c : kObstacles) {
        SCOPED_TRACE(c.what);
        fs::remove_all(kFile);
        Frame(); // the defaults, in place of the last round's change
        WriteFile(kFile, Custom());
        Frame(); // field of view 90 in the record
        Bytes changed = Custom();
        PutF32(changed, 8, 75.0f);
        const bool root = geteuid() == 0;
        if (c.obstacle == FolderAtFile) {
            fs::remove(kFile);
            fs::create_directory(kFile);
        } else {
            WriteFile(kFile, changed);
        }
        if (c.obstacle == HeldWithoutSharing) sim::HoldFile(kFile, 0);
        if (c.obstacle == NoReadPermission) {
            ASSERT_EQ(chmod(kFile, 0600), 0);
            ASSERT_EQ(chmod(dir_.Path().c_str(), 0777), 0); // the child may make files beside it
            ASSERT_EQ(root ? chown(kFile, 0, 0) : chmod(kFile, 0), 0);
        }
        const OnDisk before = c.obstacle == FolderAtFile ? OnDisk{} : Stat(kFile);
        int result = 0;
        if (c.obstacle != NoReadPermission) {
            result = frames();
        } else {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (root && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                             setresuid(kNobody, kNobody, kNobody) != 0))
                    _exit(3);
                if (std::fopen(kFile, "rb") != nullptr) _exit(4); // the rights were not dropped
                _exit(frames());
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            result = WEXITSTATUS(status);
            ASSERT_EQ(chmod(kFile, 0600), 0);
        }
        EXPECT_EQ(result, 0) << "1: the record did not stay; 2: the window's change is not in force; 3, 4: "
                                "the rights were not dropped";
        EXPECT_FALSE(fs::exists(kTemp));
        sim::ReleaseHeldFile();
        if (c.obstacle == FolderAtFile) {
            EXPECT_TRUE(fs::is_directory(kFile));
        } else {
            EXPECT_EQ(ReadFile(kFile), changed) << "the player's file left as it is";
            ExpectUntouched(before, kFile);
        }
    }
    sim::ShutDownHost();
}

// A named pipe at the file's name: no frame waits on it (the open of a pipe waits for a program to
// write into it, a read for what it writes). It is taken for a file that cannot be read, as above.
// Should a frame wait all the same, the test lets it go on after two seconds by opening the pipe
// for writing and closing it again, and fails.
TEST_F(SettingsFile, APipeAtTheFileNeverHoldsUpAFrame) {
    WriteFile(kFile, Custom());
    Frame(); // field of view 90 in the record
    fs::remove(kFile);
    ASSERT_EQ(mkfifo(kFile, 0666), 0);
    std::atomic<bool> done{false}, heldUp{false};
    std::thread writer([&] {
        for (int waited = 0; !done; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (waited < 2000) continue;
            const int fd = open(kFile, O_WRONLY | O_NONBLOCK); // only while a frame waits to read it
            if (fd >= 0) {
                heldUp = true;
                close(fd);
            }
        }
    });
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(FovInMode(), 90.0f) << "the record kept";
    done = true;
    writer.join();
    EXPECT_FALSE(heldUp) << "a frame waited on the pipe";
    EXPECT_TRUE(fs::is_fifo(kFile)) << "left as it is";
    EXPECT_NE(
        LogText().find("settings: Vantorel.cfg could not be read (it is not a file); the settings in use "
                       "are kept, and the file is not written until it can be read\r\n"),
        std::string::npos)
        << LogText();
}

// Whatever stands at the new file's usual name (a link to another file, one to nothing, a second name
// of another file, a stale file, a folder) is not the plug-in's to remove: under Wine a link to a
// file looks like a plain file, and removing it removes the file it points to. It is left exactly as
// it is, nothing is written through it, and the save goes through a new file made beside it, which is
// not left behind; the log says so once.
TEST_F(SettingsFile, WhatStandsAtTheNewFilesNameIsLeftAsItIs) {
    const Bytes victim = {1, 2, 3, 4, 5};
    enum Obstacle { Symlink, DanglingSymlink, HardLink, StaleFile, Folder };
    const char* const names[] = {"a link to another file", "a link to nothing",
                                 "another name of another file", "a stale new file", "a folder"};
    for (int o = Symlink; o <= Folder; ++o) {
        SCOPED_TRACE(names[o]);
        fs::remove_all(kTemp);
        fs::remove_all("victim");
        WriteFile(kFile, Custom());
        Frame();
        if (o != DanglingSymlink) WriteFile("victim", victim);
        if (o == Symlink || o == DanglingSymlink) {
            ASSERT_EQ(symlink("victim", kTemp), 0);
        }
        if (o == HardLink) {
            ASSERT_EQ(link("victim", kTemp), 0);
        }
        if (o == StaleFile) WriteFile(kTemp, victim);
        if (o == Folder) fs::create_directory(kTemp);
        WriteFile(kFile, PreviousFile()); // a record to write
        const int replaces = sim::MoveFileExACalls();
        Frame();
        EXPECT_EQ(ReadFile(kFile), PreviousFileSaved());
        EXPECT_EQ(sim::MoveFileExACalls() - replaces, 1) << "replaced in one step";
        EXPECT_FALSE(fs::exists(fs::symlink_status("Vantorel.cfg.1.tmp"))) << "a new file left behind";
        EXPECT_TRUE(fs::exists(fs::symlink_status(kTemp))) << "removed";
        EXPECT_EQ(fs::is_symlink(kTemp), o == Symlink || o == DanglingSymlink);
        EXPECT_EQ(fs::is_directory(kTemp), o == Folder);
        if (o == DanglingSymlink) {
            EXPECT_FALSE(fs::exists("victim")) << "made through the link";
        } else if (o != Folder) {
            EXPECT_EQ(ReadFile("victim"), victim) << "written through or removed";
            EXPECT_EQ(ReadFile(kTemp), victim);
        }
    }
    const Bytes log = ReadFile("Vantorel.log");
    const std::string text(log.begin(), log.end());
    const std::string line =
        "settings: something that the plug-in did not make stands at Vantorel.cfg.tmp, so "
        "it is left as it is and the new settings file is made as Vantorel.cfg.1.tmp\r\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line)) << "said once";
}

// A link at the settings file's own name when no new file can be made (something stands at each of
// the ten names a new file is tried under): the write in place goes through no link, neither into
// the file it points to nor by making one where it points to nothing, and the log says why nothing
// was written.
TEST_F(SettingsFile, ALinkAtTheFileIsNeverWrittenThrough) {
    constexpr const char* kTarget = "elsewhere/Vantorel.cfg";
    const Bytes taken = {1, 2, 3};
    std::vector<std::string> names = {kTemp};
    for (int n = 1; n <= 9; ++n)
        names.push_back("Vantorel.cfg." + std::to_string(n) + ".tmp");
    fs::create_directory("elsewhere");
    const std::string logBefore = LogText();
    for (bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "a link to nothing" : "a link to a file");
        fs::remove(kFile);
        fs::remove(kTarget);
        for (const std::string& name : names)
            WriteFile(name, taken);
        if (!dangling) WriteFile(kTarget, PreviousFile()); // a record to write
        ASSERT_EQ(symlink(kTarget, kFile), 0);
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_TRUE(fs::is_symlink(kFile));
        if (dangling) {
            EXPECT_FALSE(fs::exists(kTarget)) << "made through the link";
        } else {
            EXPECT_EQ(ReadFile(kTarget), PreviousFile()) << "written through the link";
        }
        for (const std::string& name : names)
            EXPECT_EQ(ReadFile(name), taken) << name;
    }
    // That one line, and none about a new file made under any of the names.
    EXPECT_EQ(LogText(),
              logBefore +
                  "settings not saved: Vantorel.cfg could not be written (it is a link, never written "
                  "through; Vantorel.cfg.tmp and every name up to Vantorel.cfg.9.tmp are taken); the "
                  "settings in use are kept and saved as soon as the file can be written\r\n");
}

TEST_F(SettingsFile, AFolderThatIsGoneStopsNothing) {
    Frame();
    ASSERT_TRUE(fs::exists(kFile));
    fs::remove(kFile);
    fs::remove(kLog);           // the plug-in's log, written at load
    fs::remove("Vantorel.ini"); // there with every value at its default when the tests run so
    ASSERT_EQ(rmdir(dir_.Path().c_str()), 0);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(FovInMode(), 100.0f);
}

// ---- A frame in which nothing changed opens no file ----

// Quiet frames, with the window closed and open (a window that changes nothing), ask only for the
// file's attributes.
TEST_F(SettingsFile, TenThousandQuietFramesOpenNoFile) {
    sim::SetPixelDrawing(false);
    sim::ReadyGraphics();
    WriteFile(kFile, Defaults()); // aiming fields where the open window keeps them
    Frame();
    Age();
    for (bool windowOpen : {false, true}) {
        SCOPED_TRACE(windowOpen ? "window open" : "window closed");
        if (windowOpen) {
            Chord();
            Frame();
        }
        const OnDisk before = Stat(kFile);
        const int opens = sim::PluginImports().fileOpens;
        for (int i = 0; i < 10000; ++i)
            sim::RunFrame(16);
        EXPECT_EQ(sim::PluginImports().fileOpens, opens);
        ExpectUntouched(before, kFile);
    }
    sim::ShutDownHost();
    sim::SetPixelDrawing(true);
}

// What another program does to the file between two frames is in use in the next frame, however
// little it changes of what the file's attributes show, the one edit aside that restores every time
// stamp and the size exactly.
TEST_F(SettingsFile, EveryEditByAnotherProgramIsInUseInTheNextFrame) {
    using std::chrono::hours;
    using std::chrono::seconds;
    const auto keepTimes = [](const std::function<void()>& edit) {
        const fs::file_time_type written = fs::last_write_time(kFile);
        edit();
        fs::last_write_time(kFile, written);
    };
    const struct {
        const char* what;
        bool readOnlyBefore;
        float fov; // in use after the edit
        std::function<void()> edit;
    } edits[] = {
        {"in place, the size unchanged", false, 75.0f, [] { EditFov(75.0f); }},
        {"twice within one tick of a coarse clock", false, 76.0f,
         [this] {
             const fs::file_time_type tick = FileClock::now() - seconds(1);
             EditFov(110.0f);
             fs::last_write_time(kFile, tick);
             Frame();
             EditFov(76.0f);
             fs::last_write_time(kFile, tick);
         }},
        {"replaced by another file with older time stamps", false, 77.0f,
         [] {
             Bytes other = Custom();
             PutF32(other, 8, 77.0f);
             WriteFile("other", other);
             fs::last_write_time("other", FileClock::now() - hours(30));
             fs::rename("other", kFile);
         }},
        {"removed", false, 100.0f, [] { fs::remove(kFile); }},
        {"made read-only, the time stamps kept", false, 78.0f,
         [keepTimes] {
             keepTimes([] { EditFov(78.0f); });
             ASSERT_EQ(chmod(kFile, 0444), 0);
         }},
        {"made writable again, the time stamps kept", true, 79.0f,
         [keepTimes] {
             ASSERT_EQ(chmod(kFile, 0644), 0);
             keepTimes([] { EditFov(79.0f); });
         }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        if (fs::exists(kFile)) {
            ASSERT_EQ(chmod(kFile, 0644), 0);
        }
        WriteFile(kFile, Custom());
        if (e.readOnlyBefore) {
            ASSERT_EQ(chmod(kFile, 0444), 0);
        }
        Frame();
        Age();
        e.edit();
        EXPECT_EQ(FovInMode(), e.fov);
    }
}

// ---- Time stamps near the clock ----

// A file whose last write lay within 3 s of the clock when the plug-in read it, on either side, is
// read again in the next frame (coarse time stamps could hide a second edit); one farther from it,
// earlier or later (a file copied from a machine whose clock ran ahead), is read once and then left
// alone until its attributes change.
TEST_F(SettingsFile, AFileIsReadAgainOnlyWhileItsLastWriteIsNearTheReading) {
    using std::chrono::seconds;
    const struct {
        const char* what;
        FileClock::duration fromClock; // the file's last write, from the clock at the read
        bool readAgain;
    } cases[] = {
        {"a second before", -seconds(1), true},
        {"a second ahead", seconds(1), true},
        {"an hour before", -std::chrono::hours(1), false},
        {"30 days ahead", std::chrono::hours(24 * 30), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(kFile, Custom());
        fs::last_write_time(kFile, FileClock::now() + c.fromClock);
        Frame(); // reads it
        int opens = sim::PluginImports().fileOpens;
        Frame();
        EXPECT_EQ(sim::PluginImports().fileOpens - opens, c.readAgain ? 1 : 0);
        if (c.readAgain) continue;
        opens = sim::PluginImports().fileOpens;
        for (int i = 0; i < 1000; ++i)
            Frame();
        EXPECT_EQ(sim::PluginImports().fileOpens, opens) << "quiet frames";
        EditFov(75.0f); // another program's edit stamps the file with the clock
        EXPECT_EQ(FovInMode(), 75.0f);
    }
}

// Two edits within one tick of a coarse clock, then no frame for ten seconds (a loading screen), or the
// clock put back a second (a time sync) before the next frame: the second edit was made after the
// plug-in read the first, near that read's clock reading, so the next frame reads it however late it
// comes and wherever the clock then stands.
TEST_F(SettingsFile, ASecondEditInOneTickIsReadInTheNextFrame) {
    const struct {
        const char* what;
        int64_t clock; // seconds, before the next frame
    } cases[] = {{"after a pause of ten seconds", 10}, {"with the clock put back a second", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::SetSystemClockAhead(0);
        WriteFile(kFile, Custom());
        Frame();
        Age();
        const fs::file_time_type tick = FileClock::now() - std::chrono::seconds(1);
        EditFov(110.0f);
        fs::last_write_time(kFile, tick);
        Frame();
        EditFov(76.0f);
        fs::last_write_time(kFile, tick);
        sim::SetSystemClockAhead(c.clock);
        EXPECT_EQ(FovInMode(), 76.0f);
        EXPECT_EQ(F32(ReadFile(kFile), 8), 76.0f) << "not written over by the record";
    }
}

// ---- After the plug-in's own write ----

void SettingsFile::OwnWrite() {
    sim::SetSystemClockAhead(0);
    WriteFile(kFile, Custom());
    Frame();
    Age();
    WriteFile(kFile, PreviousFile());
    Frame();
}

// Another program's edit of the field of view within the same tick of a coarse clock as the file's
// last write: the size and every time stamp stay as they were.
void EditFovInTheSameTick(float fov) {
    const fs::file_time_type written = fs::last_write_time(kFile);
    EditFov(fov);
    fs::last_write_time(kFile, written);
}

// A file the plug-in has just written holds what it wrote: it is not read back in every frame of the
// seconds in which its last write is near the clock, but once, when the clock has moved 3 s on.
TEST_F(SettingsFile, AfterItsOwnWriteTheFileIsReadOnceWhenItsStampHasSettled) {
    OwnWrite();
    ASSERT_EQ(ReadFile(kFile), PreviousFileSaved());
    int opens = sim::PluginImports().fileOpens;
    for (int i = 0; i < 180; ++i)
        Frame();
    EXPECT_EQ(sim::PluginImports().fileOpens - opens, 0) << "read back while its stamp was near the clock";
    sim::SetSystemClockAhead(3);
    opens = sim::PluginImports().fileOpens;
    Frame();
    EXPECT_EQ(sim::PluginImports().fileOpens - opens, 1) << "read once when its stamp had settled";
    opens = sim::PluginImports().fileOpens;
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_EQ(sim::PluginImports().fileOpens - opens, 0);
}

// What another program does to the file right after the plug-in wrote it is in use at once when the
// size or a time stamp shows it, and within 3 s when neither does (an edit within the same tick of a
// coarse clock).
TEST_F(SettingsFile, AnEditRightAfterItsOwnWriteIsInUse) {
    using std::chrono::seconds;
    Bytes longer = PreviousFileSaved();
    PutF32(longer, 8, 75.0f);
    longer.push_back(0);
    const struct {
        const char* what;
        bool atOnce;
        std::function<void()> edit; // makes the field of view 75
    } edits[] = {
        {"of another size", true, [&] { WriteFile(kFile, longer); }},
        {"with another last write", true,
         [] {
             const fs::file_time_type written = fs::last_write_time(kFile);
             EditFov(75.0f);
             fs::last_write_time(kFile, written + seconds(1));
         }},
        {"within the same tick: size and time stamps as the plug-in left them", false,
         [] { EditFovInTheSameTick(75.0f); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        OwnWrite();
        e.edit();
        if (!e.atOnce) sim::SetSystemClockAhead(3);
        EXPECT_EQ(FovInMode(), 75.0f);
    }
}

// The clock going back (a time sync) after the file's stamp had settled: the clock will pass the
// file's last write again, so an edit by another program may leave the very stamp the plug-in's own
// write left. Such an edit is in use within 3 s of the clock's new time.
TEST_F(SettingsFile, AnEditAfterTheClockWentBackIsInUse) {
    const struct {
        const char* what;
        int64_t back; // seconds
    } steps[] = {{"3 s back", 3}, {"an hour back", 3600}};
    for (const auto& c : steps) {
        SCOPED_TRACE(c.what);
        OwnWrite();
        sim::SetSystemClockAhead(3);
        Frame(); // the stamp has settled
        Frame();
        sim::SetSystemClockAhead(3 - c.back);
        EditFovInTheSameTick(75.0f); // the tick of the plug-in's own write
        Frame();
        sim::SetSystemClockAhead(3 - c.back + 3);
        EXPECT_EQ(FovInMode(), 75.0f);
    }
}

} // namespace
