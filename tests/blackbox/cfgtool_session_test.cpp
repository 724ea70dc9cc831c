// A settings file written by vantorel-cfg, read by the plug-in in a simulated host: the host gets
// the field of view the tool set, and the chord the tool set opens the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "fov_in_mode.h"
#include "kit/host_call.h"
#include "scratch_dir.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/plugin_chord.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/host/winapi.h"
#include "sim/world/camera.h"
#include "sim/world/input.h"
#include "tests/settings_file_bytes.h"

namespace {

using namespace settings_bytes;

// The tool's exit status; unprivileged, it runs as the user nobody, whom permission bits stop.
int Tool(const std::string& args, bool unprivileged = false) {
    const std::string user = unprivileged ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const int raw = std::system((user + "'" + VT_CFG_TOOL + "' " + args + " >/dev/null").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool WindowDrawn() {
    for (const sim::PrintedText& p : sim::Render.printed)
        if (p.text == "first person settings") return true;
    return false;
}

// The chord held for one frame, then released.
void Hold(int key1, int key2) {
    sim::SetKeyHeld(key1, true);
    sim::SetKeyHeld(key2, true);
    sim::RunFrame(16);
    sim::ReleaseAllKeys();
}

class ToolFile : public ::testing::Test {
  protected:
    ScratchDir dir_;
    sim::Session session_{sim::kEdition10};
    void SetUp() override {
        ASSERT_TRUE(session_.Loaded()) << session_.Error();
        sim::ReadyGraphics();
        sim::Mouse = {};
    }
    void TearDown() override {
        sim::ReleaseAllKeys();
        sim::ShutDownHost();
    }
};

TEST_F(ToolFile, TheHostSeesTheFieldOfViewAndTheChordTheToolSet) {
    ASSERT_EQ(Tool("set fov 90"), 0);
    ASSERT_EQ(Tool("set chord ctrl+f"), 0);
    const Bytes written = ReadFile("Vantorel.cfg");

    // Into first-person mode: the host's field-of-view routine receives the tool's value.
    EXPECT_EQ(FovInMode(), 90.0f);
    EXPECT_EQ(ReadFile("Vantorel.cfg"), written) << "the plug-in writes back the record the tool wrote";

    Hold(sim::kChordKey1, sim::kChordKey2); // Alt+B no longer
    EXPECT_FALSE(WindowDrawn());
    Hold(17, 'F');
    EXPECT_TRUE(WindowDrawn());
}

// A value beyond the window's range, forced, reaches the host as it is.
TEST_F(ToolFile, AForcedValueReachesTheHost) {
    ASSERT_EQ(Tool("set fov 130"), 2) << "refused without --force";
    ASSERT_EQ(Tool("--force set fov 130"), 0);
    EXPECT_EQ(FovInMode(), 130.0f);
}

// In a folder where the player may not make files, the tool writes the settings file in place, as
// the plug-in does, and the plug-in takes the tool's value from it in its next frame.
TEST_F(ToolFile, WrittenInPlaceTheFileIsThePluginsToo) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the tool as another user";
    namespace fs = std::filesystem;
    sim::RunFrame(16); // the plug-in makes the file with the defaults
    ASSERT_EQ(ReadFile("Vantorel.cfg"), Defaults());
    fs::permissions("Vantorel.cfg", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                        fs::perms::group_write | fs::perms::others_read |
                                        fs::perms::others_write);
    fs::permissions(".", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(Tool("set fov 90", true), 0);
    Bytes expected = Defaults();
    PutF32(expected, 8, 90.0f);
    EXPECT_EQ(ReadFile("Vantorel.cfg"), expected);
    EXPECT_FALSE(fs::exists("Vantorel.cfg.tmp"));
    EXPECT_EQ(FovInMode(), 90.0f);
    EXPECT_EQ(ReadFile("Vantorel.cfg"), expected);
}

} // namespace
