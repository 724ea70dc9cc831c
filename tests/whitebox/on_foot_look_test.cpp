// On-foot look: mouse and pad turn the pitch and the character's own heading.
#include "tests/whitebox/camera_fixture.h"

#include "camera/look.h"

namespace {

using camtest::CameraHost;
using camtest::kDegToRad;

class OnFoot : public CameraHost {
  protected:
    void SetUp() override {
        CameraHost::SetUp();
        vt::ViewState.viewKind = vt::OnFoot;
        Frame(); // settle: the first on-foot frame
    }
    void Facing(float degrees) {
        sim::SetCharacterMatrix(player, sim::Product(sim::Translation(5.0f, 6.0f, 0.25f),
                                                     sim::Rotation(0.0f, 0.0f, degrees * kDegToRad)));
    }
};

struct SensitivityCase {
    float mouseDy;
    int16_t padUpDown;
    float mouseSensitivity, padSensitivity;
    int8_t invertMouse, invertPad;
    float pitchChange;
};

// Worked rows: -4 * 0.1 * 0.5 = -0.2 for the mouse and -128 * 0.025 * 0.5 = -1.6 for the pad. In
// the last row the inverted mouse gives -1 and the pad +1.
const SensitivityCase kSensitivityCases[] = {
    {10.0f, 0, 1.0f, 1.0f, -1, -1, 1.0f}, // default inversion: positive vertical mouse raises
    {10.0f, 0, 1.0f, 1.0f, 1, -1, -1.0f}, // inverted mouse
    {10.0f, 0, 2.5f, 1.0f, -1, -1, 2.5f}, // sensitivity
    {-4.0f, 0, 0.5f, 1.0f, -1, -1, -0.2f},   {0.0f, 40, 1.0f, 1.0f, -1, -1, 1.0f}, // pad: 40 * 0.025
    {0.0f, 40, 1.0f, 2.0f, -1, 1, -2.0f}, // inverted pad, sensitivity 2
    {0.0f, -128, 1.0f, 0.5f, -1, -1, -1.6f}, {10.0f, 40, 1.0f, 1.0f, 1, -1, 0.0f}, // the two cancel
};

class OnFootSensitivity : public OnFoot, public ::testing::WithParamInterface<SensitivityCase> {};

TEST_P(OnFootSensitivity, VerticalInput) {
    const SensitivityCase& c = GetParam();
    vt::SettingsRecord.mouseSensitivity = c.mouseSensitivity;
    vt::SettingsRecord.gamepadSensitivity = c.padSensitivity;
    vt::SettingsRecord.invertMouse = c.invertMouse;
    vt::SettingsRecord.invertGamepad = c.invertPad;
    // Starting at 10 keeps every case well inside the limit of 70 degrees, so the clamp cannot
    // hide a wrong change.
    vt::LookState.footPitch = 10.0f;
    sim::Mouse.dy = c.mouseDy;
    sim::Pad.lookUpDown = c.padUpDown;
    Frame();
    EXPECT_NEAR(vt::LookState.footPitch, 10.0f + c.pitchChange, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, OnFootSensitivity, ::testing::ValuesIn(kSensitivityCases));

TEST_F(OnFoot, HorizontalInputTurnsLeftForNegativeValuesAndIsNeverInverted) {
    Facing(100.0f);
    // Both inversions are switched on although they must have no effect here; they apply to the
    // pitch alone. The sum is 100 + 10 - 2 = 108.
    vt::SettingsRecord.invertMouse = 1;
    vt::SettingsRecord.invertGamepad = 1;
    vt::SettingsRecord.mouseSensitivity = 2.0f;
    sim::Mouse.dx = -50.0f;      // +10 degrees
    sim::Pad.lookLeftRight = 80; // -2 degrees
    Frame();
    EXPECT_NEAR(vt::LookState.footYaw, 108.0f, 1e-3f);
}

// Each push is 100 * 0.1 = 10 degrees, which would give 75 and -75. The limit itself is stored, so
// the comparison can be exact.
TEST_F(OnFoot, PitchIsHeldAtSeventyEachWay) {
    vt::LookState.footPitch = 65.0f;
    sim::Mouse.dy = 100.0f;
    Frame();
    EXPECT_EQ(vt::LookState.footPitch, 70.0f);
    vt::LookState.footPitch = -65.0f;
    sim::Mouse.dy = -100.0f;
    Frame();
    EXPECT_EQ(vt::LookState.footPitch, -70.0f);
}

// The wrap of the yaw, from a starting yaw carried over from the camera (no heading rounding).
TEST_F(OnFoot, YawWrap) {
    struct Case {
        float start, mouseDx, yaw;
    };
    const Case cases[] = {
        {0.5f, 10.0f, 359.5f},     // -0.5: raised by 360 once
        {360.0f, -2.5f, 0.25f},    // a quarter above 360: lowered once
        {350.0f, -100.0f, 360.0f}, // exactly 360 stays
        {0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        vt::ViewState.previousViewKind = vt::InVehicle;
        vt::LookState.footYaw = c.start;
        sim::RunFrame(16);
        sim::PutF32(sim::MouseStateAddress() + 8, c.mouseDx);
        vt::OnFootLook();
        EXPECT_EQ(vt::LookState.footYaw, c.yaw) << c.start << " " << c.mouseDx;
    }
}

TEST_F(OnFoot, StartingYawIsTheCharactersHeading) {
    Facing(0.0f);
    Frame();
    EXPECT_EQ(vt::LookState.footYaw, 0.0f);
    sim::Matrix64 m = sim::CharacterMatrix(player);
    m.forward[0] = -1.0f, m.forward[1] = 0.0f; // facing -X
    sim::SetCharacterMatrix(player, m);
    sim::RunFrame(16);
    vt::ViewState.previousViewKind = vt::OnFoot;
    vt::OnFootLook();
    EXPECT_NEAR(vt::LookState.footYaw, 90.0f, 1e-5f);
    Facing(-30.0f);
    Frame();
    EXPECT_NEAR(vt::LookState.footYaw, 330.0f, 1e-3f);
}

TEST_F(OnFoot, TheCharacterFacesTheLookAndKeepsItsPosition) {
    Facing(20.0f);
    sim::Mouse.dx = -300.0f; // +30 degrees
    Frame();
    // Computed from the resulting yaw and not from the nominal 50 degrees, so the two heading
    // fields, which hold radians, can be compared exactly.
    const float h = vt::LookState.footYaw * kDegToRad;
    EXPECT_NEAR(vt::LookState.footYaw, 50.0f, 1e-3f);
    const sim::Matrix64 m = sim::CharacterMatrix(player);
    EXPECT_FLOAT_EQ(m.forward[0], -std::sin(h));
    EXPECT_FLOAT_EQ(m.forward[1], std::cos(h));
    // Forward has no vertical part: the body turns about the vertical axis only, and the pitch of
    // the look does not tilt it.
    EXPECT_EQ(m.forward[2], 0.0f);
    EXPECT_EQ(m.position[0], 5.0f);
    EXPECT_EQ(m.position[1], 6.0f);
    EXPECT_EQ(m.position[2], 0.25f);
    EXPECT_EQ(sim::GetF32(player + sim::kCharacterHeadingA), h);
    EXPECT_EQ(sim::GetF32(player + sim::kCharacterHeadingB), h);
    // The model's frame above record 0 takes the same turn, its position kept.
    const sim::Matrix64 root = sim::FrameLocal(sim::Bones.player.root);
    EXPECT_FLOAT_EQ(root.forward[0], -std::sin(h));
    EXPECT_FLOAT_EQ(root.forward[1], std::cos(h));
    EXPECT_EQ(root.position[0], 5.0f);
    EXPECT_EQ(root.position[2], 0.25f);
}

TEST_F(OnFoot, StatusSixAndTwentyFourFreezeTheYawButNotThePitch) {
    for (int32_t status : {6, 24}) {
        Facing(40.0f);
        SetStatus(status);
        const sim::Matrix64 before = sim::CharacterMatrix(player);
        // A marker that is not the heading of 40 degrees in radians; it would be overwritten if
        // the frame wrote the heading in these states.
        sim::PutF32(player + sim::kCharacterHeadingA, 7.0f);
        // Reset on each pass, since the frame adds 10 * 0.1 = 1 degree and the second status would
        // otherwise start from 1.
        vt::LookState.footPitch = 0.0f;
        sim::Mouse.dx = 200.0f;
        sim::Mouse.dy = 10.0f;
        sim::Pad.lookLeftRight = 100;
        Frame();
        EXPECT_NEAR(vt::LookState.footYaw, 40.0f, 1e-3f) << status;
        EXPECT_NEAR(vt::LookState.footPitch, 1.0f, 1e-6f) << status;
        EXPECT_TRUE(camtest::Same(before, sim::CharacterMatrix(player))) << status;
        EXPECT_EQ(sim::GetF32(player + sim::kCharacterHeadingA), 7.0f) << status;
    }
}

TEST_F(OnFoot, DisabledControlsReadNoInputButTheNeckIsStillPosed) {
    Facing(40.0f);
    vt::LookState.footPitch = 25.0f;
    sim::Pad.controlsDisabled = true;
    sim::Mouse.dx = 200.0f;
    sim::Mouse.dy = 50.0f;
    sim::Pad.lookUpDown = 100;
    const sim::Matrix64 before = sim::CharacterMatrix(player);
    Frame();
    EXPECT_NEAR(vt::LookState.footYaw, 40.0f, 1e-3f);
    EXPECT_EQ(vt::LookState.footPitch, 25.0f);
    EXPECT_TRUE(camtest::Same(before, sim::CharacterMatrix(player)));
    // The camera has to be built from the kept pitch and yaw. Skipping the whole look, and not
    // just the input, would leave the camera without this pose.
    const sim::Matrix64 look = sim::Rotation(25.0f * kDegToRad, 0.0f, vt::LookState.footYaw * kDegToRad);
    camtest::ExpectCameraIs(camera, look, 2e-5f);
}

// The host's adjust operation, which the neck pose runs on the chest and the head, leaves both with
// no rotation of their own against their parents; the body still stands as a person's: the chest
// upright, the head above it whatever the pitch.
TEST_F(OnFoot, TheNeckPoseLeavesTheChestAndHeadUnturnedAndTheBodyStanding) {
    const sim::Skeleton& s = sim::Bones.player;
    for (float pitch : {-60.0f, 0.0f, 45.0f}) {
        SCOPED_TRACE(pitch);
        Facing(40.0f);
        vt::LookState.footPitch = pitch;
        Frame();
        for (int node : {1, 2}) {
            const sim::Matrix64 local = sim::FrameLocal(s.nodeFrames[node]);
            const sim::Matrix64 rest = sim::RestLocal(s, s.nodeFrames[node]);
            const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            EXPECT_EQ(std::memcmp(local.right, identity[0], 12), 0) << node;
            EXPECT_EQ(std::memcmp(local.forward, identity[1], 12), 0) << node;
            EXPECT_EQ(std::memcmp(local.up, identity[2], 12), 0) << node;
            EXPECT_EQ(std::memcmp(local.position, rest.position, 12), 0) << node;
        }
        const sim::Matrix64 chest = sim::FrameWorld(s.nodeFrames[1]);
        const sim::Matrix64 head = sim::FrameWorld(s.nodeFrames[2]);
        EXPECT_GT(chest.right[2], 0.99f) << "the spine's axis points up";
        EXPECT_GT(head.position[2] - chest.position[2], 0.25f);
        EXPECT_LT(head.position[2] - chest.position[2], 0.35f);
    }
}

TEST_F(OnFoot, WithoutAModelTheCharacterStillTurns) {
    sim::PutU32(player + sim::kCharacterModel, 0);
    Facing(10.0f);
    sim::Mouse.dx = -100.0f;
    sim::RunFrame(16);
    vt::ViewState.previousViewKind = vt::OnFoot;
    vt::OnFootLook();
    EXPECT_NEAR(vt::LookState.footYaw, 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(sim::CharacterMatrix(player).forward[0], -std::sin(vt::LookState.footYaw * kDegToRad));
}

// Sensitivities come from the settings file unbounded: no value may hang the frame or put a value
// that is not a number into the look or the character.
TEST_F(OnFoot, HugeSensitivitiesNeitherHangNorCorrupt) {
    struct Case {
        float mouseSensitivity, padSensitivity;
        float mouseDx, mouseDy;
        int16_t padLeftRight, padUpDown;
    };
    const float big = 3.0e38f;
    const Case cases[] = {
        {1.0e9f, 1.0f, 100.0f, 0.0f, 0, 0},  // a yaw far beyond the reach of the wrap's steps
        {-1.0e9f, 1.0f, 100.0f, 0.0f, 0, 0}, // and far below
        {big, 1.0f, 100.0f, 0.0f, 0, 0},     // an infinite yaw
        {big, big, 100.0f, 0.0f, 128, 0},    // infinity minus infinity
        {big, big, 0.0f, 100.0f, 0, -128},   // the same for the pitch
    };
    for (const Case& c : cases) {
        Facing(30.0f);
        vt::LookState.footPitch = 10.0f;
        vt::SettingsRecord.mouseSensitivity = c.mouseSensitivity;
        vt::SettingsRecord.gamepadSensitivity = c.padSensitivity;
        sim::Mouse.dx = c.mouseDx;
        sim::Mouse.dy = c.mouseDy;
        sim::Pad.lookLeftRight = c.padLeftRight;
        sim::Pad.lookUpDown = c.padUpDown;
        Frame();
        SCOPED_TRACE(c.mouseSensitivity);
        EXPECT_GE(vt::LookState.footYaw, 0.0f);
        EXPECT_LE(vt::LookState.footYaw, 360.0f);
        EXPECT_FALSE(std::isnan(vt::LookState.footPitch));
        const sim::Matrix64 m = sim::CharacterMatrix(player);
        for (float v : m.forward)
            EXPECT_TRUE(std::isfinite(v));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(std::isfinite(camera.matrix().forward[i]));
    }
    // Infinity minus infinity in the yaw: the character keeps its heading.
    Facing(30.0f);
    vt::SettingsRecord.mouseSensitivity = big;
    vt::SettingsRecord.gamepadSensitivity = big;
    sim::Mouse.dx = 100.0f;
    sim::Pad.lookLeftRight = 128;
    Frame();
    EXPECT_NEAR(vt::LookState.footYaw, 30.0f, 1e-3f);
}

} // namespace
