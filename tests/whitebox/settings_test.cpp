// The settings window chord and the record in memory, driven through SettingsFrame directly.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "settings/frame.h"
#include "settings/record.h"
#include "sim/host/plugin_chord.h"
#include "sim/host/winapi.h"

namespace {

// Writes the settings file with the record in memory, changed by `change`.
template <typename F> void WriteFileWith(F change) {
    vt::SettingsRecordBlock r = vt::SettingsRecord;
    change(r);
    std::FILE* f = std::fopen("Vantorel.cfg", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(&r, 1, sizeof r, f), sizeof r);
    std::fclose(f);
}

class Settings : public ::testing::Test {
  protected:
    std::filesystem::path old_ = std::filesystem::current_path();
    std::filesystem::path dir_;
    void SetUp() override {
        char pattern[] = "/tmp/vantorel-wb-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        sim::ReleaseAllKeys();
        vt::SettingsFrame(); // releases the chord's latch and writes the defaults
        vt::settingsWindowOpen = 0;
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
};

TEST_F(Settings, HoldingTheChordTogglesOnce) {
    sim::HoldChord(true);
    for (int i = 0; i < 30; ++i)
        vt::SettingsFrame();
    EXPECT_EQ(vt::settingsWindowOpen, 1);
    sim::SetKeyHeld(sim::kChordKey2, false); // releasing either key re-arms the chord
    vt::SettingsFrame();
    EXPECT_EQ(vt::settingsWindowOpen, 1);
    sim::SetKeyHeld(sim::kChordKey2, true);
    vt::SettingsFrame();
    EXPECT_EQ(vt::settingsWindowOpen, 0);
    sim::SetKeyHeld(sim::kChordKey1, false);
    vt::SettingsFrame();
    sim::SetKeyHeld(sim::kChordKey1, true);
    vt::SettingsFrame();
    EXPECT_EQ(vt::settingsWindowOpen, 1);
}

TEST_F(Settings, OneKeyAloneDoesNothing) {
    for (int key : {sim::kChordKey1, sim::kChordKey2}) {
        sim::ReleaseAllKeys();
        sim::SetKeyHeld(key, true);
        for (int i = 0; i < 3; ++i)
            vt::SettingsFrame();
        EXPECT_EQ(vt::settingsWindowOpen, 0) << key;
    }
}

TEST_F(Settings, EqualKeyCodesMakeOneKeyTheChord) {
    WriteFileWith([](vt::SettingsRecordBlock& r) { r.toggleKey1 = r.toggleKey2 = 75; });
    sim::SetKeyHeld(75, true);
    vt::SettingsFrame();
    vt::SettingsFrame();
    EXPECT_EQ(vt::settingsWindowOpen, 1);
    sim::SetKeyHeld(75, false);
    vt::SettingsFrame();
    sim::SetKeyHeld(75, true);
    vt::SettingsFrame();
    EXPECT_EQ(vt::settingsWindowOpen, 0);
}

TEST_F(Settings, AnyNonzeroOpenFlagCloses) {
    vt::settingsWindowOpen = 7;
    sim::HoldChord(true);
    vt::SettingsFrame();
    EXPECT_EQ(vt::settingsWindowOpen, 0);
}

// A change made in memory (as the window makes one) while the folder cannot be written stays in
// force: the missing file is then what failing to save leaves, not a file someone removed.
TEST_F(Settings, UnwritableFolderKeepsTheRecordInMemory) {
    std::filesystem::remove("Vantorel.cfg");
    ASSERT_EQ(rmdir(dir_.c_str()), 0);
    vt::SettingsFrame(); // the file is gone: defaults, and the save fails
    vt::SettingsRecord.fieldOfView = 110.0f;
    vt::SettingsFrame();
    vt::SettingsFrame();
    EXPECT_EQ(vt::SettingsRecord.fieldOfView, 110.0f);
}

TEST_F(Settings, ARemovedFileGivesTheDefaultsAgain) {
    WriteFileWith([](vt::SettingsRecordBlock& r) { r.fieldOfView = 110.0f; });
    vt::SettingsFrame();
    ASSERT_EQ(vt::SettingsRecord.fieldOfView, 110.0f);
    std::filesystem::remove("Vantorel.cfg");
    vt::SettingsFrame();
    EXPECT_EQ(vt::SettingsRecord.fieldOfView, 100.0f);
}

} // namespace
