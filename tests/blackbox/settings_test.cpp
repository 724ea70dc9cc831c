// The settings file "Vantorel.cfg" as another program sees it: created, re-read and rewritten every
// host frame by the plug-in loaded into a simulated host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "kit/host_call.h"
#include "scratch_dir.h"
#include "tests/settings_file_bytes.h"
#include "sim/world/camera.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/host/winapi.h"

namespace {

namespace fs = std::filesystem;
using namespace settings_bytes;

constexpr const char* kFile = "Vantorel.cfg";
constexpr const char* kTemp = "Vantorel.cfg.tmp";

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

class SettingsFile : public ::testing::Test {
  protected:
    ScratchDir dir_;
    sim::Session session_{sim::kEdition10};
    void SetUp() override { ASSERT_TRUE(session_.Loaded()) << session_.Error(); }
    void Frame() {
        sim::CameraNext = {};
        sim::RunFrame(16);
    }
    // What the host's field-of-view routine receives in first-person mode: the record's field of view.
    // The mode is left again afterwards, so that the next call enters it afresh.
    float FovInMode() {
        sim::CameraNext = {.zoom = 4.0f};
        sim::RunFrame(16);
        sim::CameraNext = {.zoom = 1.0f};
        sim::RunFrame(16);
        vt::CallCdecl<float>(sim::Pieces.fov[0], 1.0f);
        float f;
        std::memcpy(&f, &sim::Routines.fovRoutine.args[0], 4);
        sim::CameraNext = {.zoom = 4.0f};
        sim::RunFrame(16);
        return f;
    }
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

// When no new file can be made or written, the record goes over the settings file itself, whole,
// whatever length the file had; a folder in the new file's place is left there.
TEST_F(SettingsFile, WithoutANewFileTheRecordIsWrittenOverTheFile) {
    // (A read-only stale new file is a third such obstacle on Windows; tests run as root here, where
    // it opens for writing all the same.)
    enum Obstacle { FolderAtTemp, FullDiskAtTemp };
    const char* const obstacles[] = {"a folder at the new file's name",
                                     "a disk that is full for the new file"};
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
    for (int o = FolderAtTemp; o <= FullDiskAtTemp; ++o) {
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(obstacles[o]) + ", " + f.what);
            WriteFile(kFile, Custom());
            Frame(); // the record in memory is Custom() from here on
            fs::remove_all(kTemp);
            if (o == FolderAtTemp) fs::create_directory(kTemp);
            if (o == FullDiskAtTemp) {
                ASSERT_EQ(symlink("/dev/full", kTemp), 0);
            }
            WriteFile(kFile, f.file);
            Frame();
            EXPECT_EQ(ReadFile(kFile), f.expected);
            if (o == FolderAtTemp) {
                EXPECT_TRUE(fs::is_directory(kTemp));
            }
            if (o == FullDiskAtTemp) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(kTemp))) << "failed file removed";
            }
            Frame();
            EXPECT_EQ(ReadFile(kFile), f.expected);
            EXPECT_EQ(FovInMode(), 100.0f);
        }
        fs::remove_all(kTemp);
    }
}

TEST_F(SettingsFile, AReadOnlyFileIsNeverWrittenOrReplaced) {
    for (bool folderAtTemp : {false, true}) {
        SCOPED_TRACE(folderAtTemp ? "no new file can be made" : "the new file is made");
        if (fs::exists(kFile)) {
            ASSERT_EQ(chmod(kFile, 0644), 0);
        }
        WriteFile(kFile, PreviousFile());
        ASSERT_EQ(chmod(kFile, 0444), 0);
        if (folderAtTemp) fs::create_directory(kTemp);
        const OnDisk before = Stat(kFile);
        for (int i = 0; i < 3; ++i)
            Frame();
        ExpectUntouched(before, kFile);
        EXPECT_EQ(ReadFile(kFile), PreviousFile());
        EXPECT_EQ(fs::exists(kTemp), folderAtTemp) << "no new file left behind";
        EXPECT_EQ(FovInMode(), 100.0f);
        fs::remove_all(kTemp);
    }
}

TEST_F(SettingsFile, AFolderThatIsGoneStopsNothing) {
    Frame();
    ASSERT_TRUE(fs::exists(kFile));
    fs::remove(kFile);
    fs::remove("Vantorel.log"); // the plug-in's log, written at load
    ASSERT_EQ(rmdir(dir_.Path().c_str()), 0);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(FovInMode(), 100.0f);
}

} // namespace
