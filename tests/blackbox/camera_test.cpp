// The first-person camera through the plug-in as loaded: real host frames, with the camera glued to
// the player's head on foot, in host-animated views and in vehicles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/host_call.h"
#include "scratch_dir.h"
#include "sim/camera_object.h"
#include "sim/character.h"
#include "sim/frame.h"
#include "sim/host.h"
#include "sim/input.h"
#include "sim/matrix.h"
#include "sim/models.h"
#include "sim/session.h"
#include "sim/sites.h"
#include "sim/skeleton.h"
#include "sim/vehicle.h"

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
    uint8_t b[884] = {};
    const int32_t keys[2] = {18, 66};
    const float values[5] = {100.0f, 85.0f, 70.0f, 1.0f, 1.0f};
    std::memcpy(b, keys, 8);
    std::memcpy(b + 8, values, 20);
    b[28] = b[29] = 0xFF;
    std::memcpy(b + 32, offset, 12);
    FILE* f = std::fopen("Vantorel.cfg", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(b, 1, sizeof b, f), sizeof b);
    std::fclose(f);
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

// The host may mark the player as seated before it fills in the vehicle pointer: the camera keeps
// to the head and nothing is read through the empty pointer.
TEST_P(Camera, SeatedWithoutAVehicleTheCameraStaysAtTheHead) {
    sim::SetPlayerInVehicle(true);
    sim::PutU32(sim::World.player + 784, 0);
    Frame({.vehicleZoomWord = 0});
    ASSERT_TRUE(ModeOn());
    sim::Pad.lookLeft = true;
    for (int i = 0; i < 5; ++i)
        Frame({}, 50);
    sim::Pad.lookLeft = false;
    EXPECT_TRUE(ModeOn());
    EXPECT_TRUE(std::isfinite(CameraPosition()[0]));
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
