// In-vehicle look: look-around controls, limits, automatic re-centring, seat offsets and the
// look-back poses.
#include "tests/whitebox/camera_fixture.h"

#include "camera/bone_pose.h"
#include "camera/look.h"
#include "tests/whitebox/rotations.h"

namespace {

using camtest::CameraHost;

class InVehicle : public CameraHost {
  protected:
    void SetUp() override {
        CameraHost::SetUp();
        vehicle = sim::Vehicles.vehicle[0];
        sim::EnterVehicle(player, vehicle);
        Frame(); // enters the in-vehicle view with both angles 0
        ASSERT_EQ(vt::ViewState.viewKind, vt::InVehicle);
    }
    // Yaw after each of `frames` frames of `ms`.
    std::vector<float> Yaws(int frames, int32_t ms = 50) {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            Frame(ms);
            out.push_back(vt::LookState.vehicleYaw);
        }
        return out;
    }
    uint32_t vehicle = 0;
};

// A frame of 50 ms turns 36 degrees, which is 720 per second. The third step would reach 108 and
// is held at 90. The way back is 54, 18, 0, and lookAround stays 0.5 until the yaw is 0, so the
// return goes on after the button is released.
TEST_F(InVehicle, LookLeftTurnsThirtySixDegreesPerFrameStopsAtNinetyAndReturns) {
    sim::Pad.lookLeft = true;
    EXPECT_EQ(Yaws(4), (std::vector<float>{36.0f, 72.0f, 90.0f, 90.0f}));
    EXPECT_EQ(vt::LookState.lookAround, 0.5f);
    sim::Pad.lookLeft = false;
    EXPECT_EQ(Yaws(2), (std::vector<float>{54.0f, 18.0f}));
    EXPECT_EQ(vt::LookState.lookAround, 0.5f);
    EXPECT_EQ(Yaws(1), (std::vector<float>{0.0f}));
    EXPECT_EQ(vt::LookState.lookAround, 0.0f);
    // Normal look again: the mouse turns the view.
    sim::Mouse.dx = -20.0f;
    // The mouse turns 0.1 degree per unit with the sign reversed: -20 gives +2. It would have no
    // effect if the look-around were still in charge.
    EXPECT_EQ(Yaws(1), (std::vector<float>{2.0f}));
}

TEST_F(InVehicle, LookRightGoesToMinusNinety) {
    sim::Pad.lookRight = true;
    EXPECT_EQ(Yaws(3), (std::vector<float>{-36.0f, -72.0f, -90.0f}));
}

// The yaw goes down from any start, even from 70, where the way is longer: 70 - 8 x 36 = -218,
// held at -180. Eight frames are enough for all three starts. The value of lookAround is 1 here,
// against 0.5 for a look to the side.
TEST_F(InVehicle, LookBehindDrivesTheYawToExactlyMinus180AndThePitchToZero) {
    for (float startYaw : {70.0f, -30.0f, 0.0f}) {
        vt::LookState.vehicleYaw = startYaw;
        vt::LookState.vehiclePitch = 20.0f;
        vt::LookState.lookAround = 0.0f;
        sim::Pad.lookBehind = true;
        const std::vector<float> yaws = Yaws(8);
        EXPECT_EQ(yaws.back(), -180.0f) << startYaw;
        EXPECT_EQ(yaws[0], startYaw - 36.0f);
        EXPECT_EQ(vt::LookState.vehiclePitch, 0.0f);
        EXPECT_EQ(vt::LookState.lookAround, 1.0f);
        sim::Pad.lookBehind = false;
        // The return takes 180 / 36 = 5 frames, so six leave one to spare.
        Yaws(6);
        EXPECT_EQ(vt::LookState.vehicleYaw, 0.0f);
        EXPECT_EQ(vt::LookState.lookAround, 0.0f);
    }
    // The pitch moves at 180 degrees per second meanwhile.
    vt::LookState.vehiclePitch = 20.0f;
    sim::Pad.lookBehind = true;
    Frame(50);
    // In 50 ms the pitch moves 9 degrees: 20 - 9 = 11.
    EXPECT_EQ(vt::LookState.vehiclePitch, 11.0f);
}

// A look-around step scales with the frame time, so it is zero here while lookAround is still set.
// After the release the yaw is already 0 and the state clears at once. Mouse movement is not
// scaled by time: 10 units give -1 degree even in a frame of 0 ms.
TEST_F(InVehicle, ControlsOnFramesWithoutTimeLeaveTheYawAndClearOnTheNextFrame) {
    sim::Pad.lookLeft = true;
    Frame(0);
    EXPECT_EQ(vt::LookState.vehicleYaw, 0.0f);
    EXPECT_EQ(vt::LookState.lookAround, 0.5f);
    sim::Pad.lookLeft = false;
    Frame(0);
    EXPECT_EQ(vt::LookState.vehicleYaw, 0.0f);
    EXPECT_EQ(vt::LookState.lookAround, 0.0f);
    sim::Mouse.dx = 10.0f;
    Frame(0);
    EXPECT_EQ(vt::LookState.vehicleYaw, -1.0f);
}

// Each sensitivity scales its own device's turn and each invert flips its own device's vertical turn
// only; neither flips the horizontal one. Measured against the same input with both sensitivities 1
// and neither inverted, so that the scale of the host's pad axes plays no part.
struct VehicleSensitivityCase {
    const char* name;
    bool pad; // the input comes from the pad's look axes, else from the mouse
    float mouseSensitivity, padSensitivity;
    int8_t invertMouse, invertPad;
    float pitchScale, yawScale; // the turn as a multiple of that at the defaults
};

const VehicleSensitivityCase kVehicleSensitivityCases[] = {
    {"Mouse", false, 2.5f, 0.5f, -1, -1, 2.5f, 2.5f},
    {"MouseInverted", false, 2.5f, 0.5f, 1, -1, -2.5f, 2.5f},
    {"MouseWithThePadInverted", false, 2.5f, 0.5f, -1, 1, 2.5f, 2.5f},
    {"Pad", true, 2.5f, 0.5f, -1, -1, 0.5f, 0.5f},
    {"PadInverted", true, 2.5f, 0.5f, -1, 1, -0.5f, 0.5f},
    {"PadWithTheMouseInverted", true, 2.5f, 0.5f, 1, -1, 0.5f, 0.5f},
};

void PrintTo(const VehicleSensitivityCase& c, std::ostream* os) {
    *os << c.name;
}

class InVehicleSensitivity : public InVehicle, public ::testing::WithParamInterface<VehicleSensitivityCase> {
  protected:
    struct Turn {
        float pitch, yaw;
    };
    // One frame of input from the front of the vehicle with these settings.
    Turn TurnWith(float mouseSensitivity, float padSensitivity, int8_t invertMouse, int8_t invertPad) {
        vt::SettingsRecord.mouseSensitivity = mouseSensitivity;
        vt::SettingsRecord.gamepadSensitivity = padSensitivity;
        vt::SettingsRecord.invertMouse = invertMouse;
        vt::SettingsRecord.invertGamepad = invertPad;
        vt::LookState.vehicleYaw = 0.0f;
        vt::LookState.vehiclePitch = 0.0f;
        if (GetParam().pad) {
            sim::Pad.lookUpDown = 100;
            sim::Pad.lookLeftRight = 100;
        } else {
            sim::Mouse.dy = 10.0f;
            sim::Mouse.dx = -20.0f;
        }
        Frame();
        sim::Mouse = {};
        sim::Pad.lookUpDown = 0;
        sim::Pad.lookLeftRight = 0;
        return {vt::LookState.vehiclePitch, vt::LookState.vehicleYaw};
    }
};

TEST_P(InVehicleSensitivity, EachDeviceHasItsOwnSensitivityAndInvert) {
    const VehicleSensitivityCase& c = GetParam();
    const Turn plain = TurnWith(1.0f, 1.0f, -1, -1);
    // Not inverted, a positive vertical value raises the view; a negative horizontal mouse movement
    // turns it left (positive yaw), a positive horizontal pad value right.
    EXPECT_GT(plain.pitch, 0.0f);
    if (c.pad) {
        EXPECT_LT(plain.yaw, 0.0f);
    } else {
        EXPECT_EQ(plain.pitch, 1.0f);
        EXPECT_EQ(plain.yaw, 2.0f);
    }
    const Turn turn = TurnWith(c.mouseSensitivity, c.padSensitivity, c.invertMouse, c.invertPad);
    EXPECT_FLOAT_EQ(turn.pitch, c.pitchScale * plain.pitch);
    EXPECT_FLOAT_EQ(turn.yaw, c.yawScale * plain.yaw);
}

INSTANTIATE_TEST_SUITE_P(Cases, InVehicleSensitivity, ::testing::ValuesIn(kVehicleSensitivityCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The first frame passes both upper limits, 65 + 10 = 75 for the pitch and 175 + 10 = 185 for the
// yaw. The second passes both lower ones, 70 - 200 = -130 and 180 - 400 = -220.
TEST_F(InVehicle, LimitsOfTheNormalLook) {
    vt::LookState.vehiclePitch = 65.0f;
    vt::LookState.vehicleYaw = 175.0f;
    sim::Mouse.dy = 100.0f;
    sim::Mouse.dx = -100.0f;
    Frame();
    EXPECT_EQ(vt::LookState.vehiclePitch, 70.0f);
    EXPECT_EQ(vt::LookState.vehicleYaw, 180.0f);
    sim::Mouse.dy = -2000.0f;
    sim::Mouse.dx = 4000.0f;
    Frame();
    EXPECT_EQ(vt::LookState.vehiclePitch, -70.0f);
    EXPECT_EQ(vt::LookState.vehicleYaw, -180.0f);
    // With status 54 the yaw limit is 90 on either side instead of 180, and a yaw already outside
    // is brought in on the next frame.
    SetStatus(54);
    Frame();
    EXPECT_EQ(vt::LookState.vehicleYaw, -90.0f);
}

// The third pass uses an ordinary status with the controls disabled. Mouse and stick are both
// deflected, so neither path may reach the angles, which are also small enough to be left alone by
// the re-centring.
TEST_F(InVehicle, StatusFortyNineAndFiftySixBlockInputDisabledControlsToo) {
    for (int32_t status : {49, 56, 0}) {
        SetStatus(status);
        sim::Pad.controlsDisabled = status == 0;
        vt::LookState.vehicleYaw = 10.0f;
        vt::LookState.vehiclePitch = 5.0f;
        sim::Mouse.dx = 30.0f;
        sim::Mouse.dy = 30.0f;
        sim::Pad.lookLeftRight = 50;
        Frame();
        EXPECT_EQ(vt::LookState.vehicleYaw, 10.0f) << status;
        EXPECT_EQ(vt::LookState.vehiclePitch, 5.0f) << status;
    }
}

// An ordinary return would give -144 after one frame. The limit of status 54 wins over it, and
// lookAround is cleared although the yaw is not back at 0.
TEST_F(InVehicle, StatusFiftyFourAfterLookBehindHoldsTheYawAtNinetyAtOnce) {
    sim::Pad.lookBehind = true;
    Yaws(8);
    ASSERT_EQ(vt::LookState.vehicleYaw, -180.0f);
    SetStatus(54);
    sim::Pad.lookBehind = false;
    Frame();
    EXPECT_EQ(vt::LookState.vehicleYaw, -90.0f);
    EXPECT_EQ(vt::LookState.lookAround, 0.0f);
}

// The frame that moves the mouse starts the count. After 19 frames 1900 ms have passed and nothing
// moves; the 20th reaches 2000 ms and takes the first step of 15 degrees.
TEST_F(InVehicle, RecentresTwoSecondsAfterTheLastMouseMovementAt150DegreesPerSecond) {
    sim::Mouse.dx = -600.0f; // yaw 60
    Frame(100);
    ASSERT_EQ(vt::LookState.vehicleYaw, 60.0f);
    sim::Mouse.dx = 0.0f;
    const std::vector<float> idle = Yaws(19, 100); // 1900 ms without movement
    for (float y : idle)
        EXPECT_EQ(y, 60.0f);
    EXPECT_EQ(Yaws(3, 100), (std::vector<float>{45.0f, 30.0f, 15.0f}));
    // The flag stays 1 until the yaw arrives at 0, so that the motion does not stop on reaching an
    // offset too small to have started it.
    EXPECT_EQ(vt::LookState.recentring, 1);
    EXPECT_EQ(Yaws(1, 100), (std::vector<float>{0.0f}));
    EXPECT_EQ(vt::LookState.recentring, 0);
}

// A view turned up to 50 degrees to either side and 30 up or down stays; one turned further returns
// to the front once the mouse has been still for two seconds.
TEST_F(InVehicle, RecentresOnlyPastFiftyDegreesOfYawOrThirtyOfPitch) {
    struct Case {
        float yaw, pitch;
        bool recentres;
    };
    for (const Case c : {Case{50.0f, 0.0f, false}, Case{50.5f, 0.0f, true}, Case{-50.0f, 0.0f, false},
                         Case{-50.5f, 0.0f, true}, Case{0.0f, 30.0f, false}, Case{0.0f, 30.5f, true}}) {
        vt::LookState.vehicleYaw = c.yaw;
        vt::LookState.vehiclePitch = c.pitch;
        vt::LookState.recentring = 0;
        vt::LookState.lastMouseActivityMs = static_cast<int32_t>(sim::GetU32(sim::map::kTimerMs()));
        Yaws(25, 100); // 2500 ms without mouse movement
        EXPECT_EQ(vt::LookState.vehicleYaw, c.recentres ? 0.0f : c.yaw) << c.yaw << " " << c.pitch;
        EXPECT_EQ(vt::LookState.vehiclePitch, c.recentres ? 0.0f : c.pitch) << c.yaw << " " << c.pitch;
    }
}

TEST_F(InVehicle, NeverRecentresWhileTheVehicleValueIsZero) {
    sim::SetVehicleIdleValue(vehicle, 0.0f);
    sim::Mouse.dx = -600.0f;
    Frame(100);
    sim::Mouse.dx = 0.0f;
    // Six seconds, three times the usual wait, with a yaw that is large enough to be re-centred
    // otherwise.
    for (float y : Yaws(60, 100))
        EXPECT_EQ(y, 60.0f);
}

TEST_F(InVehicle, SmallOffsetsAreNotRecentredUnlessARecentringWasInterrupted) {
    vt::LookState.vehicleYaw = 40.0f;
    vt::LookState.vehiclePitch = 20.0f;
    for (float y : Yaws(50, 100))
        EXPECT_EQ(y, 40.0f);
    // An interrupted re-centring goes on below the thresholds after the next idle spell.
    vt::LookState.vehicleYaw = 60.0f;
    Yaws(20, 100); // the timer last ran on the frame before the yaw went to 60
    ASSERT_EQ(vt::LookState.recentring, 1);
    ASSERT_EQ(vt::LookState.vehicleYaw, 45.0f);
    // Moving 50 units turns 5 degrees, from 45 to 40. That is under the offset at which
    // re-centring starts by itself, as the first part of the test shows.
    sim::Mouse.dx = 50.0f; // yaw 40, the timer starts again
    Frame(100);
    ASSERT_EQ(vt::LookState.vehicleYaw, 40.0f);
    sim::Mouse.dx = 0.0f;
    // The 20th frame is again the first to move: 40, then 25, 10 and 0. Only the flag left from
    // the interrupted motion lets it start from 40.
    const std::vector<float> yaws = Yaws(23, 100);
    EXPECT_EQ(yaws[18], 40.0f);
    EXPECT_EQ(yaws[19], 25.0f);
    EXPECT_EQ(yaws.back(), 0.0f);
}

// The seat offset of a vehicle model shifts record 9: X along -Z, Y along Y, Z along X of the record.
TEST_F(InVehicle, SeatOffsetOfTheVehicleModel) {
    struct Case {
        int16_t model;
        bool applied;
    };
    // Models 90 to 159 have rows 0 to 69 in the offsets table, so 124 uses row 34. The other three
    // lie just outside or are negative and must not be used as an index.
    for (const Case c : {Case{90, true}, Case{159, true}, Case{124, true}, Case{89, false}, Case{160, false},
                         Case{-1, false}}) {
        // Cleared on each pass, so that a row filled for an earlier model cannot move a later one.
        std::memset(vt::SettingsRecord.vehicleOffsets, 0, sizeof vt::SettingsRecord.vehicleOffsets);
        if (c.applied) {
            float* o = vt::SettingsRecord.vehicleOffsets[c.model - 90];
            o[0] = 0.1f, o[1] = 0.2f, o[2] = -0.05f;
        }
        sim::SetVehicleModel(vehicle, c.model);
        Frame();
        const sim::Matrix64 rest = sim::RestLocal(sim::Bones.player, sim::Bones.player.records[9]);
        const sim::Matrix64 seat = LocalOf(9);
        // The axes change places: the third offset, -0.05, is added to the record's X, the second,
        // 0.2, to its Y, and the first, 0.1, is subtracted from its Z.
        const float* p = seat.position;
        if (c.applied) {
            EXPECT_FLOAT_EQ(p[0], rest.position[0] - 0.05f) << c.model;
            EXPECT_FLOAT_EQ(p[1], rest.position[1] + 0.2f) << c.model;
            EXPECT_FLOAT_EQ(p[2], rest.position[2] - 0.1f) << c.model;
        } else {
            EXPECT_TRUE(camtest::Same(LocalOf(9), rest)) << c.model;
        }
    }
}

TEST_F(InVehicle, LookBackBlendsHalfWayAtYaw135) {
    vt::LookState.lookAround = 0.0f;
    vt::LookState.vehicleYaw = 135.0f;
    vt::LookState.lastMouseActivityMs = static_cast<int32_t>(sim::GetU32(sim::map::kTimerMs()));
    sim::RunFrame(16);
    vt::ModeState.frameDeltaMs = 16;
    vt::ViewState.previousViewKind = vt::InVehicle;
    sim::Matrix64 rest[10];
    for (int r = 0; r < 10; ++r)
        rest[r] = LocalOf(r);
    vt::InVehicleLook();
    sim::Matrix64 posed[10];
    for (int r = 0; r < 10; ++r)
        posed[r] = LocalOf(r);
    // Half way from each record's animated rotation to the left pose, worked out in double.
    for (int r = 1; r <= 8; ++r) {
        SCOPED_TRACE(r);
        const rotations::Quat from = rotations::QuatOf(rest[r].right, rest[r].forward, rest[r].up);
        rotations::ExpectRows(
            posed[r], rotations::RowsOf(rotations::Slerp(from, rotations::kLookBackLeft[r - 1], 0.5)), 3e-6);
    }
    EXPECT_FLOAT_EQ(posed[0].position[0], rest[0].position[0] - (rest[0].position[0] + 0.7f) * 0.5f);
    EXPECT_FLOAT_EQ(posed[0].position[1], rest[0].position[1] * 0.5f);
    EXPECT_FLOAT_EQ(posed[0].position[2], (0.113f - rest[0].position[2]) * 0.5f + rest[0].position[2]);
}

TEST_F(InVehicle, LookBehindTakesTheFullRightPoseWithTheHipsAtPointThree) {
    sim::Pad.lookBehind = true;
    Yaws(8);
    ASSERT_EQ(vt::LookState.vehicleYaw, -180.0f);
    for (int r = 1; r <= 8; ++r) {
        SCOPED_TRACE(r);
        rotations::ExpectRows(LocalOf(r), rotations::RowsOf(rotations::kLookBackRight[r - 1]), 2e-6);
    }
    // The spine's right row, as the pose's first quaternion gives it.
    const float right[3] = {0.98453f, 0.15828f, 0.07515f};
    camtest::ExpectRow(LocalOf(1).right, right, 1e-5f, "the spine's right row");
    const sim::Matrix64 hipsLocal = LocalOf(0);
    const float* hips = hipsLocal.position;
    EXPECT_EQ(hips[0], 0.3f);
    EXPECT_EQ(hips[1], 0.0f);
    EXPECT_EQ(hips[2], 0.0f);
    // Within 90 degrees nothing is blended.
    sim::Pad.lookBehind = false;
    vt::LookState.vehicleYaw = 90.0f;
    vt::LookState.lookAround = 0.0f;
    Frame();
    for (int r = 0; r <= 8; ++r)
        EXPECT_TRUE(
            camtest::Same(LocalOf(r), sim::RestLocal(sim::Bones.player, sim::Bones.player.records[r])))
            << r;
}

TEST_F(InVehicle, WithoutAModelNoSeatOffsetNoPoseButTheLookRuns) {
    sim::PutU32(player + sim::kCharacterModel, 0);
    // Row 10 belongs to model 100, so this offset would move record 9 if the character had a
    // model.
    vt::SettingsRecord.vehicleOffsets[10][0] = 0.2f;
    sim::SetVehicleModel(vehicle, 100);
    sim::Pad.lookLeft = true;
    Frame(50);
    EXPECT_EQ(vt::LookState.vehicleYaw, 36.0f);
    EXPECT_TRUE(camtest::Same(LocalOf(9), sim::RestLocal(sim::Bones.player, sim::Bones.player.records[9])));
    EXPECT_TRUE(camtest::Same(sim::FrameLocal(sim::Bones.player.nodeFrames[2]),
                              sim::RestLocal(sim::Bones.player, sim::Bones.player.nodeFrames[2])));
}

// The product of 100 and 3.0e38 is beyond the range of a float and becomes infinite. Mouse and
// stick push in opposite directions, and infinity minus infinity is not a number. Comparisons with
// such a value are false, so the limits alone would let it through; the angles must keep their old
// values instead.
TEST_F(InVehicle, OverflowingInputLeavesNoAngleThatIsNotANumber) {
    const float big = 3.0e38f;
    vt::SettingsRecord.mouseSensitivity = big;
    vt::SettingsRecord.gamepadSensitivity = big;
    vt::LookState.vehicleYaw = 20.0f;
    vt::LookState.vehiclePitch = 10.0f;
    sim::Mouse.dx = 100.0f; // minus infinity, then minus minus infinity
    sim::Pad.lookLeftRight = -128;
    sim::Mouse.dy = 100.0f;
    sim::Pad.lookUpDown = -128;
    Frame();
    EXPECT_EQ(vt::LookState.vehicleYaw, 20.0f);
    EXPECT_EQ(vt::LookState.vehiclePitch, 10.0f);
    // An infinite angle is held by the limits as the look prescribes.
    sim::Pad.lookLeftRight = 0;
    sim::Pad.lookUpDown = 0;
    // With the stick at rest the mouse alone gives an infinite angle, which can be compared, so
    // the yaw ends on its lower limit and the pitch on its upper one.
    Frame();
    EXPECT_EQ(vt::LookState.vehicleYaw, -180.0f);
    EXPECT_EQ(vt::LookState.vehiclePitch, 70.0f);
}

} // namespace
