// The settings window and its pictures in a simulated host with the plug-in loaded as the host's
// loader loads it.
#include <gtest/gtest.h>

#include <cstring>

#include "sim/frame.h"
#include "sim/host.h"
#include "sim/images.h"
#include "sim/input.h"
#include "sim/render.h"
#include "sim/routines.h"
#include "sim/session.h"

namespace {

// The host's mouse state as the camera stage finds it (what the look control reads), every frame.
sim::MouseInput g_seenByCamera;
void LookAtTheMouse() {
    g_seenByCamera.leftButton = sim::GetU8(sim::MouseStateAddress()) != 0;
    g_seenByCamera.dx = sim::GetF32(sim::MouseStateAddress() + 8);
    g_seenByCamera.dy = sim::GetF32(sim::MouseStateAddress() + 12);
}
SIM_STAGE(Camera, 0, LookAtTheMouse);

class WindowSession : public ::testing::TestWithParam<int> {};

TEST_P(WindowSession, GraphicsReadyMakesTheNineTexturesFromMemoryAndShutdownKeepsTheHostGoing) {
    sim::Session session(GetParam());
    ASSERT_TRUE(session.Loaded()) << session.Error();
    EXPECT_EQ(sim::GetU8(sim::StreamKindAddress()), 2);
    sim::ReadyGraphics();
    EXPECT_EQ(sim::Routines.graphicsReady.count, 1);
    EXPECT_EQ(sim::Images.streamKinds, std::vector<uint8_t>(18, 3));
    EXPECT_EQ(sim::Images.imagesRead, 18);
    EXPECT_EQ(sim::Images.texturesMade, 9);
    EXPECT_EQ(sim::LiveImages(), 0);
    EXPECT_EQ(sim::GetU8(sim::StreamKindAddress()), 2);
    sim::RunFrame(16);
    sim::ShutDownHost();
    EXPECT_EQ(sim::Routines.shutdown.count, 1);
}

TEST_P(WindowSession, WithTheWindowClosedTheGameKeepsTheMouse) {
    sim::Session session(GetParam());
    ASSERT_TRUE(session.Loaded()) << session.Error();
    sim::ReadyGraphics();
    sim::Mouse = {true, 12.5f, -3.0f};
    for (int f = 0; f < 3; ++f) {
        g_seenByCamera = {};
        sim::RunFrame(16);
        EXPECT_TRUE(g_seenByCamera.leftButton);
        EXPECT_EQ(g_seenByCamera.dx, 12.5f);
        EXPECT_EQ(g_seenByCamera.dy, -3.0f);
    }
    EXPECT_EQ(sim::Routines.readInput.count, 3);
}

INSTANTIATE_TEST_SUITE_P(BothEditions, WindowSession, ::testing::Values(sim::kEdition10, sim::kEdition11));

} // namespace
