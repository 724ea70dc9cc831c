// A settings file written by vantorel-cfg, read by the plug-in in a simulated host: the host gets
// the field of view the tool set, and the chord the tool set opens the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kit/host_call.h"
#include "scratch_dir.h"
#include "tests/settings_file_bytes.h"
#include "sim/world/camera.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/world/input.h"
#include "sim/draw/render.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/host/winapi.h"

namespace {

using namespace settings_bytes;

int Tool(const std::string& args) {
    return std::system((std::string("'") + VT_CFG_TOOL + "' " + args + " >/dev/null").c_str());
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
    sim::CameraNext = {.zoom = 4.0f};
    sim::RunFrame(16);
    sim::CameraNext = {.zoom = 1.0f};
    sim::RunFrame(16);
    vt::CallCdecl<float>(sim::Pieces.fov[0], 1.0f);
    float fov;
    std::memcpy(&fov, &sim::Routines.fovRoutine.args[0], 4);
    EXPECT_EQ(fov, 90.0f);
    EXPECT_EQ(ReadFile("Vantorel.cfg"), written) << "the plug-in writes back the record the tool wrote";

    Hold(18, 66); // Alt+B no longer
    EXPECT_FALSE(WindowDrawn());
    Hold(17, 'F');
    EXPECT_TRUE(WindowDrawn());
}

} // namespace
