// The first-person camera through the plug-in as loaded: real host frames, with the camera glued to
// the player's head on foot, in host-animated views and in vehicles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/host_call.h"
#include "scratch_dir.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/input.h"
#include "sim/world/matrix.h"
#include "sim/world/models.h"
#include "sim/world/skeleton.h"
#include "sim/world/vehicle.h"
#include "tests/settings_file_bytes.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr uint32_t kSkipSite = 0x459A6B;

bool ModeOn() {
    return sim::GetU8(kSkipSite) == 0xE9;
}

const sim::Matrix64& CameraMatrix() {
    return sim::At<sim::HostMatrixObject>(sim::CameraAddress() + sim::cam::kMatrix)->m;
}
const float* CameraPosition() {
    return sim::At<float>(sim::CameraAddress() + sim::cam::kPosition);
}
const float* CameraLook() {
    return sim::At<float>(sim::CameraAddress() + sim::cam::kLookDirection);
}
const float* CameraUp() {
    return sim::At<float>(sim::CameraAddress() + sim::cam::kUp);
}

void ExpectRows(const sim::Matrix64& look, float tolerance) {
    const sim::Matrix64& m = CameraMatrix();
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(-m.right[c], look.right[c], tolerance) << "right " << c;
        EXPECT_NEAR(m.forward[c], look.forward[c], tolerance) << "forward " << c;
        EXPECT_NEAR(m.up[c], look.up[c], tolerance) << "up " << c;
        EXPECT_NEAR(CameraLook()[c], look.forward[c], tolerance) << "look direction " << c;
        EXPECT_NEAR(CameraUp()[c], look.up[c], tolerance) << "up direction " << c;
    }
}

// A settings file with the defaults and a camera offset, for the plug-in to read at the next drawing.
void WriteSettings(const float offset[3]) {
    settings_bytes::Bytes b = settings_bytes::Defaults();
    for (size_t i = 0; i < 3; ++i)
        settings_bytes::PutF32(b, 32 + 4 * i, offset[i]);
    settings_bytes::WriteFile("Vantorel.cfg", b);
}

class Camera : public ::testing::TestWithParam<int> {
  protected:
    ScratchDir dir_;
    sim::Session session_{GetParam()};
    void SetUp() override {
        ASSERT_TRUE(session_.Loaded()) << session_.Error();
        const float none[3] = {0, 0, 0};
        WriteSettings(none);
        sim::RunFrame(16); // the settings are read at drawing time
    }
    void Frame(const sim::CameraWrites& writes = {}, uint32_t ms = 16) {
        sim::CameraNext = writes;
        sim::RunFrame(ms);
    }
    // The player in a vehicle at `v` whose value lets an idle view re-centre, the mode on in it.
    void SeatInVehicleThatRecentres(const sim::Matrix64& v) {
        sim::SetVehicleMatrix(sim::Vehicles.vehicle[0], v);
        sim::SetVehicleIdleValue(sim::Vehicles.vehicle[0], 1.0f);
        sim::SetPlayerInVehicle(true);
        Frame({.vehicleZoomWord = 0});
    }
    void EnterOnFoot() {
        Frame({.zoom = 4.0f});
        Frame({.zoom = 1.0f});
        ASSERT_TRUE(ModeOn());
    }
    float HeadingDegrees() const {
        return sim::GetF32(sim::World.player + sim::kCharacterHeadingA) * 57.295776f;
    }
};

TEST_P(Camera, OnFootTheMouseTurnsTheCharacterAndTheCameraFollowsTheHead) {
    sim::SetCharacterMatrix(sim::World.player, sim::Product(sim::Translation(2.0f, 3.0f, 0.0f),
                                                            sim::Rotation(0, 0, 30.0f * kDegToRad)));
    EnterOnFoot();
    float pitch = 0.0f;
    for (int i = 0; i < 12; ++i) {
        sim::Mouse.dx = -50.0f; // 5 degrees to the left per frame
        sim::Mouse.dy = 40.0f;  // 4 degrees up per frame, held at 70
        Frame();
        pitch = std::min(70.0f, pitch + 4.0f);
        const float yaw = 30.0f + 5.0f * static_cast<float>(i + 1);
        EXPECT_NEAR(HeadingDegrees(), yaw, 1e-3f) << i;
        SCOPED_TRACE(i);
        ExpectRows(sim::Rotation(pitch * kDegToRad, 0.0f, yaw * kDegToRad), 5e-5f);
    }
    // The character faces the look; its position stays.
    const sim::Matrix64 m = sim::CharacterMatrix(sim::World.player);
    EXPECT_NEAR(m.forward[0], -std::sin(90.0f * kDegToRad), 1e-5f);
    EXPECT_EQ(m.position[0], 2.0f);
    EXPECT_EQ(m.position[1], 3.0f);
}

// Before each character processing the neck is posed again to the last camera: the host finds the
// head where the camera is, even after its own animation step put the rest pose back.
TEST_P(Camera, TheHostFindsTheHeadWhereTheCameraIs) {
    EnterOnFoot();
    sim::Mouse.dy = 250.0f;
    sim::Mouse.dx = 300.0f;
    Frame();
    sim::Mouse = {};
    Frame();
    // Character processing once more, outside a frame: the animation step has just run.
    vt::CallCdecl<void>(sim::Pieces.characterProcess, sim::World.player);
    const sim::Matrix64 head = sim::Bones.playerHeadAtProcess;
    const sim::Matrix64& camera = CameraMatrix();
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(camera.forward[c], head.forward[c], 2e-5f);
        EXPECT_NEAR(CameraPosition()[c], head.position[c] + 0.1f * head.right[c], 2e-5f);
    }
    // With the mode off the host finds the head as it animated it.
    Frame({.zoom = 4.0f});
    ASSERT_FALSE(ModeOn());
    vt::CallCdecl<void>(sim::Pieces.characterProcess, sim::World.player);
    const sim::Matrix64 rest = sim::FrameWorld(sim::Bones.player.nodeFrames[2]);
    EXPECT_EQ(std::memcmp(&rest, &sim::Bones.playerHeadAtProcess, sizeof rest), 0);
}

TEST_P(Camera, TheOffsetFromTheSettingsFileMovesAlongTheLook) {
    EnterOnFoot();
    sim::Mouse.dy = 200.0f;
    Frame();
    sim::Mouse = {};
    Frame();
    float base[3];
    std::memcpy(base, CameraPosition(), sizeof base);
    const float offset[3] = {0.0f, 0.2f, 0.0f};
    WriteSettings(offset);
    Frame(); // read at drawing
    Frame(); // used by the camera
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(CameraPosition()[c], base[c] + 0.2f * CameraLook()[c], 2e-5f);
}

TEST_P(Camera, WithTheModeOffTheHostsCameraIsLeftAlone) {
    const sim::Matrix64 before = CameraMatrix();
    sim::Mouse.dx = 100.0f;
    for (int i = 0; i < 5; ++i)
        Frame();
    ASSERT_FALSE(ModeOn());
    EXPECT_EQ(std::memcmp(&before, &CameraMatrix(), sizeof before), 0);
    EXPECT_EQ(sim::GetF32(sim::RenderCameraAddress() + sim::cam::kRenderNearPlane), sim::kStartNearPlane);
    EnterOnFoot();
    EXPECT_EQ(sim::GetF32(sim::RenderCameraAddress() + sim::cam::kRenderNearPlane), 0.01f);
}

// A host-animated view: after the hand-over the camera is where the host's animation put the head.
TEST_P(Camera, AnimatedViewsFollowTheHostsAnimation) {
    EnterOnFoot();
    sim::Mouse.dy = 300.0f;
    Frame();
    sim::Mouse = {};
    const sim::Matrix64 freeLook = CameraMatrix();
    sim::PutU32(sim::World.player + sim::kCharacterStatus, 50);
    Frame();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(CameraMatrix().forward[c], freeLook.forward[c], 2e-5f);
    for (int i = 0; i < 25; ++i)
        Frame();
    const sim::Matrix64 head = sim::FrameWorld(sim::Bones.player.nodeFrames[2]);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(CameraMatrix().forward[c], head.forward[c], 2e-6f);
        EXPECT_NEAR(CameraPosition()[c], head.position[c] + 0.1f * head.right[c], 2e-5f);
    }
}

// The rotation angle between two local matrices (radians).
float AngleBetween(const sim::Matrix64& a, const sim::Matrix64& b) {
    float trace = 0.0f;
    for (int c = 0; c < 3; ++c)
        trace += a.right[c] * b.right[c] + a.forward[c] * b.forward[c] + a.up[c] * b.up[c];
    return std::acos(std::clamp((trace - 1.0f) / 2.0f, -1.0f, 1.0f));
}

void ExpectOrthonormal(const sim::Matrix64& m, float tolerance) {
    const float* rows[3] = {m.right, m.forward, m.up};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const float dot = rows[i][0] * rows[j][0] + rows[i][1] * rows[j][1] + rows[i][2] * rows[j][2];
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, tolerance) << "rows " << i << " " << j;
        }
}

// The clock goes back during the hand-over into a host-animated view: the blend holds its weight for
// that frame, so records 1, 2 and 9 stay rotations between the last free-look pose and the
// animation's, and the hand-over then ends as it would have.
TEST_P(Camera, AClockThatGoesBackDuringTheHandOverHoldsTheBlend) {
    constexpr int kRecords[] = {1, 2, 9};
    EnterOnFoot();
    sim::Mouse.dx = 300.0f;
    sim::Mouse.dy = 250.0f;
    Frame({}, 50);
    sim::Mouse = {};
    sim::PutU32(sim::World.player + sim::kCharacterStatus, 50);
    Frame({}, 50); // the hand-over starts from the free-look pose
    sim::Matrix64 freeLook[10];
    std::memcpy(freeLook, sim::Bones.playerRecordsAtProcess, sizeof freeLook);
    ASSERT_GT(AngleBetween(freeLook[2], sim::RestLocal(sim::Bones.player, sim::Bones.player.records[2])),
              0.1f);
    sim::RunFrameBack(10000);
    sim::Matrix64 back[10];
    std::memcpy(back, sim::Bones.playerRecordsAtProcess, sizeof back);
    for (int f = 0; f < 8; ++f) {
        Frame({}, 50);
        SCOPED_TRACE(f);
        if (f == 0) {
            EXPECT_EQ(std::memcmp(back, sim::Bones.playerRecordsAtProcess, sizeof back), 0)
                << "the frame whose time went back left the weight as it was";
        }
        for (int r : kRecords) {
            SCOPED_TRACE(r);
            const sim::Matrix64& m = sim::Bones.playerRecordsAtProcess[r];
            const sim::Matrix64 rest = sim::RestLocal(sim::Bones.player, sim::Bones.player.records[r]);
            ExpectOrthonormal(m, 1e-5f);
            EXPECT_LE(AngleBetween(rest, m) + AngleBetween(m, freeLook[r]),
                      AngleBetween(rest, freeLook[r]) + 1e-3f);
        }
    }
    // 0.15 of weight per 50 ms frame, none in the frame whose time went back: the animation has the
    // records again.
    for (int r : kRecords) {
        const sim::Matrix64 rest = sim::RestLocal(sim::Bones.player, sim::Bones.player.records[r]);
        EXPECT_EQ(std::memcmp(&sim::Bones.playerRecordsAtProcess[r], &rest, sizeof rest), 0) << r;
    }
}

TEST_P(Camera, InATurnedAndTiltedVehicleLookLeftSwingsTheViewToNinetyDegrees) {
    const uint32_t vehicle = sim::Vehicles.vehicle[0];
    const sim::Matrix64 v =
        sim::Product(sim::Translation(5.0f, -4.0f, 1.0f), sim::Rotation(0.2f, -0.15f, 2.0f));
    sim::SetVehicleMatrix(vehicle, v);
    sim::SetPlayerInVehicle(true);
    Frame({.vehicleZoomWord = 0});
    ASSERT_TRUE(ModeOn());
    ExpectRows(v, 2e-5f);
    sim::Pad.lookLeft = true;
    float yaw = 0.0f;
    for (int i = 0; i < 10; ++i) {
        Frame({}, 50);
        yaw = std::min(90.0f, yaw + 36.0f);
        SCOPED_TRACE(i);
        ExpectRows(sim::Product(v, sim::Rotation(0.0f, 0.0f, yaw * kDegToRad)), 2e-5f);
    }
    sim::Pad.lookLeft = false;
    for (int i = 0; i < 3; ++i)
        Frame({}, 50);
    ExpectRows(v, 2e-5f);
}

// Loading a saved game puts the host's clock back. That frame counts as no time passing: the view
// stays where it was and then swings on at its own speed.
TEST_P(Camera, AClockThatGoesBackHoldsTheLookAroundForThatFrame) {
    const sim::Matrix64 v =
        sim::Product(sim::Translation(5.0f, -4.0f, 1.0f), sim::Rotation(0.1f, 0.0f, -0.7f));
    sim::SetVehicleMatrix(sim::Vehicles.vehicle[0], v);
    sim::SetPlayerInVehicle(true);
    Frame({.vehicleZoomWord = 0});
    ASSERT_TRUE(ModeOn());
    sim::Pad.lookLeft = true;
    Frame({}, 50);
    struct Step {
        bool back; // the frame is 10 s earlier than the previous one
        float yaw;
    };
    for (const Step s : {Step{true, 36.0f}, Step{false, 72.0f}, Step{false, 90.0f}, Step{false, 90.0f}}) {
        if (s.back)
            sim::RunFrameBack(10000);
        else
            Frame({}, 50);
        SCOPED_TRACE(s.yaw);
        ExpectRows(sim::Product(v, sim::Rotation(0.0f, 0.0f, s.yaw * kDegToRad)), 2e-5f);
    }
    EXPECT_TRUE(ModeOn());
}

// The idle wait before an in-vehicle view re-centres starts again from the clock's new time, rather
// than waiting for the clock to catch up with the time before the load.
TEST_P(Camera, AfterTheClockWentBackAnIdleViewRecentresTwoSecondsLater) {
    const sim::Matrix64 v = sim::Translation(5.0f, -4.0f, 1.0f);
    SeatInVehicleThatRecentres(v);
    ASSERT_TRUE(ModeOn());
    sim::Mouse.dx = -600.0f; // 60 degrees to the left
    Frame({}, 50);
    sim::Mouse = {};
    sim::RunFrameBack(10000);
    for (int i = 1; i < 40; ++i)
        Frame({}, 50);
    ExpectRows(sim::Product(v, sim::Rotation(0.0f, 0.0f, 60.0f * kDegToRad)), 2e-5f);
    Frame({}, 50); // 2000 ms after the clock went back: 150 degrees per second towards the front
    ExpectRows(sim::Product(v, sim::Rotation(0.0f, 0.0f, 52.5f * kDegToRad)), 2e-5f);
}

// The idle wait before an in-vehicle view re-centres runs from the mouse's last movement: a frame in
// which no time passed moves nothing and so does not start it again, a mouse moved only up or down
// does (the view is 60 degrees to the left; re-centring turns it 7.5 degrees in a 50 ms frame).
TEST_P(Camera, TheIdleWaitRunsFromTheMousesLastMovementUpOrDownToo) {
    const sim::Matrix64 v = sim::Translation(5.0f, -4.0f, 1.0f);
    SeatInVehicleThatRecentres(v);
    ASSERT_TRUE(ModeOn());
    const struct {
        const char* what;
        float dy;      // the mouse's vertical movement in the frame 500 ms after it turned the view
        uint32_t ms;   // that frame's time
        float pitch;   // the view's pitch after it
        bool restarts; // the wait starts again from that frame
    } cases[] = {{"a frame in which no time passed", 0.0f, 0, 0.0f, false},
                 {"the mouse moved only up or down", 10.0f, 50, 1.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Mouse = {};
        for (int i = 0; i < 100; ++i) // back to the front, the wait over
            Frame({}, 50);
        ExpectRows(v, 2e-5f);
        sim::Mouse.dx = -600.0f; // 60 degrees to the left, at T
        Frame({}, 50);
        sim::Mouse = {};
        uint32_t since = 0;
        for (; since < 500; since += 50)
            Frame({}, 50);
        sim::Mouse.dy = c.dy;
        Frame({}, c.ms);
        since += c.ms;
        sim::Mouse = {};
        for (; since < 1950; since += 50)
            Frame({}, 50);
        ExpectRows(sim::Product(v, sim::Rotation(c.pitch * kDegToRad, 0.0f, 60.0f * kDegToRad)), 2e-5f);
        Frame({}, 50); // T + 2000 ms
        const float yaw = c.restarts ? 60.0f : 52.5f, pitch = c.restarts ? c.pitch : 0.0f;
        ExpectRows(sim::Product(v, sim::Rotation(pitch * kDegToRad, 0.0f, yaw * kDegToRad)), 2e-5f);
    }
}

// The host may mark the player as seated before it fills in the vehicle pointer: the camera keeps
// to the head and nothing is read through the empty pointer.
TEST_P(Camera, SeatedWithoutAVehicleTheCameraStaysAtTheHead) {
    const float offset[3] = {0.05f, 0.2f, -0.1f};
    WriteSettings(offset);
    sim::SetPlayerInVehicle(true);
    sim::PutU32(sim::World.player + 784, 0);
    Frame({.vehicleZoomWord = 0});
    ASSERT_TRUE(ModeOn());
    sim::Pad.lookLeft = true;
    for (int i = 0; i < 5; ++i)
        Frame({}, 50);
    sim::Pad.lookLeft = false;
    EXPECT_TRUE(ModeOn());
    // The head keeps the pose the host gave it, and the camera sits 0.1 along the head's X axis with
    // the player's offset along the camera's own right, look and up axes.
    const sim::Matrix64 rest = sim::RestLocal(sim::Bones.player, sim::Bones.player.nodeFrames[2]);
    EXPECT_EQ(std::memcmp(&rest, &sim::FrameLocal(sim::Bones.player.nodeFrames[2]), sizeof rest), 0);
    const sim::Matrix64 head = sim::FrameWorld(sim::Bones.player.nodeFrames[2]);
    const sim::Matrix64& camera = CameraMatrix();
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(camera.forward[c], head.forward[c], 2e-6f) << c;
        const float expected = head.position[c] + 0.1f * head.right[c] - offset[0] * camera.right[c] +
                               offset[1] * CameraLook()[c] + offset[2] * CameraUp()[c];
        EXPECT_NEAR(CameraPosition()[c], expected, 2e-5f) << c;
    }
}

// Leaving the vehicle the on-foot view continues from the vehicle's camera.
TEST_P(Camera, OutOfTheVehicleTheViewKeepsItsDirection) {
    const uint32_t vehicle = sim::Vehicles.vehicle[0];
    sim::SetVehicleMatrix(vehicle,
                          sim::Product(sim::Translation(5.0f, -4.0f, 1.0f), sim::Rotation(0, 0, 1.0f)));
    sim::SetPlayerInVehicle(true);
    Frame({.vehicleZoomWord = 0});
    ASSERT_TRUE(ModeOn());
    sim::Mouse.dx = -200.0f; // 20 degrees left
    sim::Mouse.dy = 150.0f;  // 15 degrees up
    Frame();
    sim::Mouse = {};
    const sim::Matrix64 inVehicle = CameraMatrix();
    sim::SetPlayerInVehicle(false);
    Frame();
    ASSERT_TRUE(ModeOn());
    const float expectedYaw = 1.0f / kDegToRad + 20.0f;
    EXPECT_NEAR(HeadingDegrees(), expectedYaw, 1e-3f);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(CameraMatrix().forward[c], inVehicle.forward[c], 5e-5f);
}

// The camera matrix the plug-in keeps is a host matrix object: the host's destructor runs on it when
// the plug-in is unloaded.
TEST(CameraUnload, TheHostDestroysTheKeptCameraMatrix) {
    ScratchDir dir;
    uint32_t kept = 0;
    {
        sim::Session session(sim::kEdition11);
        ASSERT_TRUE(session.Loaded()) << session.Error();
        sim::CameraNext = {.zoom = 4.0f};
        sim::RunFrame(16);
        sim::CameraNext = {.zoom = 1.0f};
        sim::RunFrame(16);
        ASSERT_TRUE(ModeOn());
        // The host camera's matrix is assigned from the kept matrix in every camera frame.
        kept = sim::MatrixCalls.cameraAssignSource;
        ASSERT_NE(kept, 0u);
        sim::MatrixCalls.lastDestroyed = 0;
    }
    EXPECT_EQ(sim::MatrixCalls.lastDestroyed, kept);
}

INSTANTIATE_TEST_SUITE_P(BothEditions, Camera, ::testing::Values(sim::kEdition10, sim::kEdition11));

} // namespace
