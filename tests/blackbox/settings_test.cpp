// The settings file "Vantorel.cfg" as another program sees it: created, re-read and rewritten every
// host frame by the plug-in loaded into a simulated host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/host_call.h"
#include "scratch_dir.h"
#include "tests/settings_file_bytes.h"
#include "sim/camera_object.h"
#include "sim/frame.h"
#include "sim/host.h"
#include "sim/routines.h"
#include "sim/session.h"
#include "sim/sites.h"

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
    float FovInMode() {
        sim::CameraNext = {.zoom = 4.0f};
        sim::RunFrame(16);
        sim::CameraNext = {.zoom = 1.0f};
        sim::RunFrame(16);
        vt::CallCdecl<float>(sim::Pieces.fov[0], 1.0f);
        float f;
        std::memcpy(&f, &sim::Routines.fovRoutine.args[0], 4);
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

// ---- Saving never loses the previous file ----

// A record the next save would change: the file's NaN field of view becomes 100 in the record.
Bytes PreviousFile() {
    Bytes b = Custom();
    PutF32(b, 8, std::numeric_limits<float>::quiet_NaN());
    return b;
}

TEST_F(SettingsFile, AWriteCutShortLeavesThePreviousFileWhole) {
    WriteFile(kFile, PreviousFile());
    // The disk fills up while the record is written: every byte of the new file is refused.
    ASSERT_EQ(symlink("/dev/full", kTemp), 0);
    Frame();
    EXPECT_EQ(ReadFile(kFile), PreviousFile());
    EXPECT_FALSE(fs::exists(fs::symlink_status(kTemp))) << "the failed new file is removed";
    Frame();
    EXPECT_EQ(F32(ReadFile(kFile), 8), 100.0f) << "the next frame saves again";
}

TEST_F(SettingsFile, ANewFileThatCannotBeCreatedLeavesThePreviousFileWhole) {
    WriteFile(kFile, PreviousFile());
    fs::create_directory(kTemp);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(ReadFile(kFile), PreviousFile());
    EXPECT_EQ(FovInMode(), 100.0f) << "the record in memory is in force";
}

TEST_F(SettingsFile, AReadOnlyFileIsNotReplaced) {
    WriteFile(kFile, PreviousFile());
    ASSERT_EQ(chmod(kFile, 0444), 0);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(ReadFile(kFile), PreviousFile());
    EXPECT_FALSE(fs::exists(kTemp));
    EXPECT_EQ(FovInMode(), 100.0f);
}

TEST_F(SettingsFile, AFolderThatIsGoneStopsNothing) {
    Frame();
    ASSERT_TRUE(fs::exists(kFile));
    fs::remove(kFile);
    ASSERT_EQ(rmdir(dir_.Path().c_str()), 0);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(FovInMode(), 100.0f);
}

} // namespace
