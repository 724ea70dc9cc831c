// The mode controller's own flags and timing, frame by frame, against the simulated host image.
#include <gtest/gtest.h>

#include "camera/look_state.h"
#include "camera/view_state.h"
#include "plugin/mode.h"
#include "plugin/mode_writes.h"
#include "plugin/startup.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/world/camera.h"
#include "sim/world/models.h"
#include "tests/mode_frames.h"

namespace {

class ModeController : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::LayHostImage(sim::kEdition10);
        ASSERT_EQ(vt::RecogniseHostEdition(), vt::kEdition10); // a fresh image, as start-up finds it
        vt::ModeState = {};
        vt::ModeController = {};
        vt::ViewState = {};
        vt::BindModePlaces();
    }
    // One camera frame: the host's time and camera values, then the plug-in's camera handler.
    void Frame(uint32_t deltaMs = 16) {
        sim::PutU32(sim::map::kTimerMs(), sim::GetU32(sim::map::kTimerMs()) + deltaMs);
        vt::CameraProcessHandler();
    }
};

TEST_F(ModeController, FollowsTheHostCameraFrameByFrame) {
    const uint32_t camera = sim::CameraAddress();
    for (const modeframes::Frame& f : modeframes::kFrames) {
        if (f.modeByte) sim::SetHostModeByte(*f.modeByte);
        if (f.inVehicle) sim::SetPlayerInVehicle(*f.inVehicle);
        if (f.zoom) sim::PutF32(camera + sim::cam::kZoom, *f.zoom);
        if (f.vehicleWord) sim::PutU16(camera + sim::cam::kVehicleZoomWord, *f.vehicleWord);
        if (f.cameraMode) sim::PutU16(camera + sim::cam::kMode, *f.cameraMode);
        if (f.usable) sim::PutU8(camera + sim::cam::kUsable, *f.usable);
        const bool wasActive = vt::ModeState.active;
        if (wasActive) {
            vt::ViewState.viewKind = vt::OnFoot; // as the camera frame would leave them
            vt::ViewState.previousViewKind = vt::Animated;
        }
        Frame();
        EXPECT_EQ(vt::ModeState.active, f.active) << f.what;
        EXPECT_EQ(vt::ModeController.resumePending, f.resumePending) << f.what;
        EXPECT_EQ(vt::ModeController.zoomFourSeen, f.zoomFourSeen) << f.what;
        EXPECT_EQ(sim::CameraZoom(), f.zoomAfter) << f.what;
        EXPECT_EQ(sim::VehicleZoomWord(), f.vehicleWordAfter) << f.what;
        if (wasActive && !f.active) {
            EXPECT_EQ(vt::ViewState.viewKind, vt::None) << f.what;
            EXPECT_EQ(vt::ViewState.previousViewKind, vt::None) << f.what;
        }
    }
}

TEST_F(ModeController, EnteringTakesTheFieldOfViewAndTheCameraFloats) {
    sim::PutF32(sim::CameraAddress() + sim::cam::kZoom, 4.0f);
    Frame();
    sim::PutF32(sim::CameraAddress() + sim::cam::kZoom, 1.0f);
    Frame();
    ASSERT_TRUE(vt::ModeState.active);
    EXPECT_EQ(vt::ViewState.currentFov, 100.0f);
    EXPECT_EQ(sim::CameraFloatA(), 0.5f);
    EXPECT_EQ(sim::CameraFloatB(), 0.5f);
    sim::PutF32(sim::CameraAddress() + sim::cam::kZoom, 4.0f);
    Frame();
    ASSERT_FALSE(vt::ModeState.active);
    EXPECT_EQ(sim::CameraFloatA(), sim::kStartFloatA);
    EXPECT_EQ(sim::CameraFloatB(), sim::kStartFloatB);
}

TEST_F(ModeController, FrameTimeStartsAtZeroAndWrapsAround) {
    sim::PutU32(sim::map::kTimerMs(), 0xFFFFFFE0u);
    Frame(0);
    EXPECT_EQ(vt::ModeState.frameDeltaMs, 0) << "the first frame has no previous time";
    Frame(16);
    EXPECT_EQ(vt::ModeState.frameDeltaMs, 16);
    Frame(40); // the host's millisecond counter wraps
    EXPECT_EQ(vt::ModeState.frameDeltaMs, 40);
    EXPECT_EQ(sim::GetU32(sim::map::kTimerMs()), 0x18u);
    // Whether or not the mode is on: the camera is taken over, time still runs.
    sim::PutU8(sim::CameraAddress() + sim::cam::kUsable, 0);
    Frame(33);
    EXPECT_EQ(vt::ModeState.frameDeltaMs, 33);
}

// A saved game puts the host's clock back: that frame has no time, the in-vehicle idle wait starts
// again from the new time, and the frames after it count forward from there.
TEST_F(ModeController, AClockThatGoesBackGivesAFrameOfNoTime) {
    sim::PutU32(sim::map::kTimerMs(), 60000);
    Frame(0);
    Frame(16);
    vt::LookState.lastMouseActivityMs = 60016;
    struct Step {
        uint32_t deltaMs; // added to the host's timer, modulo 2^32
        int32_t frameDeltaMs;
        int32_t lastActivityMs;
    };
    const Step steps[] = {
        {0u - 10000u, 0, 50016}, // 10 s back
        {50, 50, 50016},
        {0u - 1u, 0, 50065},              // one millisecond back
        {0x7FFFFFFFu, 0x7FFFFFFF, 50065}, // the largest step forward
    };
    for (const Step& s : steps) {
        Frame(s.deltaMs);
        EXPECT_EQ(vt::ModeState.frameDeltaMs, s.frameDeltaMs) << s.deltaMs;
        EXPECT_EQ(vt::LookState.lastMouseActivityMs, s.lastActivityMs) << s.deltaMs;
    }
}

} // namespace
