// The camera frame: the camera glued to the head, composed with the user's offsets, and the choice of
// the kind of view.
#include "tests/whitebox/camera_fixture.h"

#include "camera/bone_pose.h"
#include "camera/look.h"
#include "sim/host/routines.h"

namespace {

using camtest::CameraHost;
using camtest::kDegToRad;

// The central promise: after the neck (on foot) or the head (in a vehicle) is posed and the host
// walks the frames to the head's world matrix, the camera's rows are the look matrix's.
class CentralPromise : public CameraHost {};

// Sweeps heading against pitch and compares the host camera after a full frame with a look matrix
// built here from the same two angles. The character's matrix supplies the heading and the test
// supplies the pitch.
TEST_F(CentralPromise, OnFootTheCameraRowsAreTheLookMatrix) {
    const float yaws[] = {0.0f, 37.5f, 90.0f, 179.0f, 200.0f, 271.0f, 359.0f};
    const float pitches[] = {-70.0f, -31.0f, 0.0f, 12.5f, 45.0f, 70.0f};
    for (float yaw : yaws) {
        for (float pitch : pitches) {
            sim::SetCharacterMatrix(player, sim::Product(sim::Translation(3.0f, -7.0f, 1.5f),
                                                         sim::Rotation(0.0f, 0.0f, yaw * kDegToRad)));
            // The kind has to be OnFoot before the frame runs. DecideViewKind zeroes footPitch
            // when it enters OnFoot from None or Animated, so on the first round the pitch set on
            // the next line would be lost.
            vt::ViewState.viewKind = vt::OnFoot;
            vt::LookState.footPitch = pitch;
            Frame();
            ASSERT_EQ(vt::ViewState.viewKind, vt::OnFoot);
            // The yaw is never written by the test: the frame has to take it from the character's
            // matrix. The comparison is not modulo 360, so a heading of 359 must come back as
            // about 359 and not as -1.
            EXPECT_NEAR(vt::LookState.footYaw, yaw, 1e-3f);
            // Built from the angles as the frame left them, so the rows are checked against the
            // look actually used. Pitch turns about X and yaw about Z, both converted to radians.
            const sim::Matrix64 look =
                sim::Rotation(vt::LookState.footPitch * kDegToRad, 0.0f, vt::LookState.footYaw * kDegToRad);
            SCOPED_TRACE(testing::Message() << "yaw " << yaw << " pitch " << pitch);
            camtest::ExpectCameraIs(camera, look, 2e-5f);
        }
    }
}

// The vehicle angles are relative to the vehicle, so the expected look is the vehicle's matrix
// times the look rotation. Swapping the factors would still pass for the unrotated first vehicle
// but not for the tilted ones.
TEST_F(CentralPromise, InVehiclesTurnedAndTiltedTheCameraRowsAreTheLookInTheVehicle) {
    // From plain to hard: moved only, turned about Z, then two tilted about all three axes, the
    // last by more than a radian about X.
    const sim::Matrix64 vehicles[] = {
        sim::Translation(30.0f, 40.0f, 0.5f),
        sim::Product(sim::Translation(-5.0f, 12.0f, 2.0f), sim::Rotation(0.0f, 0.0f, 2.4f)),
        sim::Product(sim::Translation(8.0f, 1.0f, -3.0f), sim::Rotation(0.25f, -0.35f, 1.1f)),
        sim::Product(sim::Translation(0.0f, 0.0f, 9.0f), sim::Rotation(-1.3f, 0.6f, -2.9f)),
    };
    const float yaws[] = {-180.0f, -135.0f, -60.0f, 0.0f, 45.0f, 120.0f, 180.0f};
    const float pitches[] = {-70.0f, -20.0f, 0.0f, 35.0f, 70.0f};
    const uint32_t vehicle = sim::Vehicles.vehicle[0];
    sim::EnterVehicle(player, vehicle);
    for (const sim::Matrix64& v : vehicles) {
        sim::SetVehicleMatrix(vehicle, v);
        for (float yaw : yaws) {
            for (float pitch : pitches) {
                // Set again before each frame so that the decision sees no change of kind;
                // entering InVehicle would zero the two angles written below.
                vt::ViewState.viewKind = vt::InVehicle;
                vt::LookState.vehicleYaw = yaw;
                vt::LookState.vehiclePitch = pitch;
                // Dates the last mouse movement to the clock as it should stand after the coming
                // frame, so no idle time has built up. The 16 matches the default length of
                // Frame(), and the two have to change together.
                vt::LookState.lastMouseActivityMs =
                    static_cast<int32_t>(sim::GetU32(sim::map::kTimerMs()) + 16);
                Frame();
                ASSERT_EQ(vt::ViewState.viewKind, vt::InVehicle);
                // An exact comparison: the frame must leave the yaw untouched, including -180 and
                // 180, which are not folded into one another.
                ASSERT_EQ(vt::LookState.vehicleYaw, yaw);
                const sim::Matrix64 look =
                    sim::Product(v, sim::Rotation(pitch * kDegToRad, 0.0f, yaw * kDegToRad));
                SCOPED_TRACE(testing::Message() << "yaw " << yaw << " pitch " << pitch);
                camtest::ExpectCameraIs(camera, look, 2e-5f);
            }
        }
    }
}

// The neck pose handler poses the neck again to the last camera before the host's character update:
// after the host's animation has put the rest pose back, the host holds the neck as the camera frame
// posed it, walks its frames to the same head, and that head, turned a quarter about its Y axis as
// the camera is taken from it, has the rows the host's camera was given.
TEST_F(CentralPromise, NeckPoseHandlerPosesTheNeckToTheLastCamera) {
    // Compares within 2e-5 and not byte for byte, because the handler's pose is computed afresh
    // and may differ in the last bits. Position is included, which ExpectCameraIs does not check.
    const auto expectSame = [](const sim::Matrix64& a, const sim::Matrix64& b, const char* what) {
        SCOPED_TRACE(what);
        camtest::ExpectRow(a.right, b.right, 2e-5f, "right");
        camtest::ExpectRow(a.forward, b.forward, 2e-5f, "forward");
        camtest::ExpectRow(a.up, b.up, 2e-5f, "up");
        camtest::ExpectRow(a.position, b.position, 2e-5f, "position");
    };
    vt::ViewState.viewKind = vt::OnFoot;
    vt::LookState.footPitch = 33.0f;
    sim::SetCharacterMatrix(
        player, sim::Product(sim::Translation(3.0f, -7.0f, 1.5f), sim::Rotation(0.0f, 0.0f, 0.8f)));
    Frame();
    // Index 2 means different bones here: LocalOf reads the animation records, where it is the
    // neck, and HeadWorld reads the node frames, where it is the head. Both are copied, since the
    // next steps overwrite the host's matrices.
    const sim::Matrix64 neck = LocalOf(2), head = HeadWorld();
    sim::AnimateCharacter(player); // the host's animation put the rest pose back
    const sim::Matrix64 rest = LocalOf(2);
    // Guards the test itself: if the rest pose equalled the posed neck, the checks below would
    // pass even with a handler that did nothing.
    ASSERT_NE(std::memcmp(&rest, &neck, 64), 0);
    vt::NeckPoseHandler();
    expectSame(LocalOf(2), neck, "the neck the host holds");
    expectSame(HeadWorld(), head, "the head the host walks to");
    // The quarter turn is the right-hand factor, so it is made about the head's own Y axis and not
    // the world's. The camera still holds what Frame() wrote, as only the neck was posed since.
    camtest::ExpectCameraIs(camera, sim::Product(HeadWorld(), sim::Rotation(0.0f, 1.57079637f, 0.0f)), 2e-5f);
    // Not in the other kinds of view, nor with the mode off.
    for (auto [active, kind] : {std::pair{false, vt::OnFoot}, {true, vt::Animated}, {true, vt::InVehicle}}) {
        // Puts the rest pose back before each case, so that the byte comparison with it fails if
        // the handler writes to the neck at all.
        sim::AnimateCharacter(player);
        vt::ModeState.active = active;
        vt::ViewState.viewKind = kind;
        vt::NeckPoseHandler();
        EXPECT_EQ(std::memcmp(&rest, &sim::FrameLocal(sim::Bones.player.records[2]), 64), 0);
    }
}

// Starts each test already on foot, so a footPitch set before the first frame is not zeroed by a
// change of kind.
class Composition : public CameraHost {
  protected:
    void SetUp() override {
        // Must come first: the base SetUp clears ViewState and would wipe the kind set after it.
        CameraHost::SetUp();
        vt::ViewState.viewKind = vt::OnFoot;
    }
};

// No offset is set here, so the test relies on the default settings having a zero cameraOffset.
// What remains is a fixed 0.1 along the head's X axis.
TEST_F(Composition, ZeroOffsetsPutTheCameraOnTheHeadNodesXAxis) {
    vt::LookState.footPitch = 20.0f;
    Frame();
    const sim::Matrix64 head = HeadWorld();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(camera.position()[c], head.position[c] + 0.1f * head.right[c], 1e-5f) << c;
    EXPECT_EQ(camera.nearPlane(), 0.01f);
}

// Takes a base position with zero offsets for each direction, then checks that each offset moves
// the camera from it along the camera's right, look and up axes, in that order.
TEST_F(Composition, OffsetsMoveAlongTheCamerasOwnAxesInEveryDirection) {
    const float yaws[] = {0.0f, 70.0f, 160.0f, 250.0f, 340.0f};
    const float pitches[] = {-60.0f, 0.0f, 50.0f};
    for (float yaw : yaws) {
        for (float pitch : pitches) {
            SCOPED_TRACE(testing::Message() << "yaw " << yaw << " pitch " << pitch);
            sim::SetCharacterMatrix(player, sim::Rotation(0.0f, 0.0f, yaw * kDegToRad));
            vt::LookState.footPitch = pitch;
            // The previous direction leaves its last offset, {0.05, -0.1, 0.2}, in the settings;
            // without this reset it would be counted into the new base.
            vt::SettingsRecord.cameraOffset[0] = vt::SettingsRecord.cameraOffset[1] =
                vt::SettingsRecord.cameraOffset[2] = 0.0f;
            Frame();
            // Copied because camera.position() points into the host camera, which the next frame
            // overwrites.
            float base[3];
            std::memcpy(base, camera.position(), sizeof base);
            const float offsets[3][3] = {{0.0f, 0.2f, 0.0f}, {-0.15f, 0.0f, 0.0f}, {0.05f, -0.1f, 0.2f}};
            for (const auto& o : offsets) {
                // Heading and pitch are set again so that this frame starts from the same
                // direction as the base frame, and the difference in position comes from the
                // offset alone.
                sim::SetCharacterMatrix(player, sim::Rotation(0.0f, 0.0f, yaw * kDegToRad));
                vt::LookState.footPitch = pitch;
                std::memcpy(vt::SettingsRecord.cameraOffset, o, sizeof o);
                Frame();
                // Taken from ViewMatrix because the host camera's right row is negated; using that
                // row would turn a sideways offset of -0.15 into +0.15.
                const float* right = vt::ViewMatrix.right;
                const float* look = camera.look();
                const float* up = camera.up();
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(camera.position()[c],
                                base[c] + right[c] * o[0] + look[c] * o[1] + up[c] * o[2], 2e-5f);
            }
        }
    }
}

// Compares exactly, since copying a float or flipping its sign loses nothing. The host keeps the
// look, up and position a second time outside its matrix, and both copies must agree with
// ViewMatrix.
TEST_F(Composition, HostCameraCarriesTheRightRowNegatedAndTheRestExactly) {
    vt::SettingsRecord.cameraOffset[0] = 0.03f;
    vt::SettingsRecord.cameraOffset[1] = 0.2f;
    vt::SettingsRecord.cameraOffset[2] = -0.1f;
    vt::LookState.footPitch = -12.0f;
    Frame();
    const sim::Matrix64& m = camera.matrix();
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m.right[c], -vt::ViewMatrix.right[c]);
        EXPECT_EQ(m.forward[c], vt::ViewMatrix.forward[c]);
        EXPECT_EQ(m.up[c], vt::ViewMatrix.up[c]);
        EXPECT_EQ(m.position[c], vt::ViewMatrix.position[c]);
        EXPECT_EQ(camera.look()[c], vt::ViewMatrix.forward[c]);
        EXPECT_EQ(camera.up()[c], vt::ViewMatrix.up[c]);
        EXPECT_EQ(camera.position()[c], vt::ViewMatrix.position[c]);
    }
    EXPECT_EQ(vt::ViewMatrix.bound, nullptr);
}

TEST_F(Composition, NothingHappensWithoutAPlayerOrARenderCamera) {
    Frame();
    // A copy, not a reference: camera.matrix() refers to the live host matrix, which would always
    // equal itself.
    const sim::Matrix64 before = camera.matrix();
    // Gives the frames below something to change, so an unchanged matrix shows that the camera was
    // not written.
    vt::LookState.footPitch = 40.0f;
    sim::SetPlayerPresent(false);
    Frame();
    EXPECT_EQ(std::memcmp(&before, &camera.matrix(), sizeof before), 0);
    sim::SetPlayerPresent(true);
    const uint32_t render = sim::GetU32(sim::map::kCamera + 1952);
    // While this pointer is 0, camera.nearPlane() must not be called, as it reads through it.
    sim::PutU32(sim::map::kCamera + 1952, 0);
    Frame();
    EXPECT_EQ(std::memcmp(&before, &camera.matrix(), sizeof before), 0);
    sim::PutU32(sim::map::kCamera + 1952, render);
    Frame();
    // With player and render camera back, the same pitch does move the camera, which shows that
    // the two equal results above came from the missing pieces.
    EXPECT_NE(std::memcmp(&before, &camera.matrix(), sizeof before), 0);
}

// The kind of view, from the character's seat, status code, model and host animations.
struct KindCase {
    const char* what;
    bool inVehicle;
    int32_t status;
    // False clears the character's model field; the fixture's clump stays as it was.
    bool model;
    int32_t playing; // a host animation on the model, 0 for none
    vt::ViewKind kind;
};

// Status codes and animations count differently by seat. Status 36 and animation 154 give Animated
// on foot but not in a vehicle; status 51 and animation 134 do the reverse. Statuses 38 and 51 sit
// beside listed codes and guard against testing a range. Status 51 decides even without a model.
const KindCase kKindCases[] = {
    {"on foot", false, 0, true, 0, vt::OnFoot},
    {"on foot, status 36", false, 36, true, 0, vt::Animated},
    {"on foot, status 37", false, 37, true, 0, vt::Animated},
    {"on foot, status 39", false, 39, true, 0, vt::Animated},
    {"on foot, status 48", false, 48, true, 0, vt::Animated},
    {"on foot, status 49", false, 49, true, 0, vt::Animated},
    {"on foot, status 50", false, 50, true, 0, vt::Animated},
    {"on foot, status 52", false, 52, true, 0, vt::Animated},
    {"on foot, status 56", false, 56, true, 0, vt::Animated},
    {"on foot, status 38", false, 38, true, 0, vt::OnFoot},
    {"on foot, status 51", false, 51, true, 0, vt::OnFoot},
    {"on foot, animation 154", false, 0, true, 154, vt::Animated},
    {"on foot, animation 134", false, 0, true, 134, vt::OnFoot},
    {"on foot, no model, status 0", false, 0, false, 0, vt::OnFoot},
    {"in vehicle", true, 0, true, 0, vt::InVehicle},
    {"in vehicle, status 51", true, 51, true, 0, vt::Animated},
    {"in vehicle, status 51, no model", true, 51, false, 0, vt::Animated},
    {"in vehicle, status 36", true, 36, true, 0, vt::InVehicle},
    {"in vehicle, animation 134", true, 0, true, 134, vt::Animated},
    {"in vehicle, animation 81", true, 0, true, 81, vt::Animated},
    {"in vehicle, animation 79", true, 0, true, 79, vt::Animated},
    {"in vehicle, animation 154", true, 0, true, 154, vt::InVehicle},
    {"in vehicle, no model", true, 0, false, 0, vt::InVehicle},
};

class ViewKindTable : public CameraHost, public ::testing::WithParamInterface<KindCase> {};

// Lays the row's state onto a fresh host and runs the decision alone, without a frame, so nothing
// else can alter the status or animations in between.
TEST_P(ViewKindTable, DecidesTheKind) {
    const KindCase& k = GetParam();
    if (k.inVehicle) sim::EnterVehicle(player, sim::Vehicles.vehicle[0]);
    SetStatus(k.status);
    if (k.playing != 0) sim::AppendAssociation(clump, k.playing, 0, 1.0f, 0.0f);
    if (!k.model) sim::PutU32(player + sim::kCharacterModel, 0);
    // A known starting kind shows that the decision saves the old kind as the previous one, also
    // in rows whose result is Animated again.
    vt::ViewState.viewKind = vt::Animated;
    vt::DecideViewKind();
    EXPECT_EQ(vt::ViewState.previousViewKind, vt::Animated);
    EXPECT_EQ(vt::ViewState.viewKind, k.kind) << k.what;
    // Without a model no animation is asked for on foot.
    if (!k.model && !k.inVehicle) {
        EXPECT_EQ(sim::Routines.getAssociation.count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewKindTable, ::testing::ValuesIn(kKindCases));

// Calls DecideViewKind directly, so LookState holds just what the change of kind left there,
// before a camera frame can adjust it.
class Transitions : public CameraHost {
  protected:
    // The host camera as the camera frame leaves it, looking along `forward`.
    void CameraLooksAlong(float x, float y, float z) {
        // Writes only the forward row of the camera's matrix. The separate look direction that
        // HostCameraView::look() reads stays as it was, so the angles expected below have to come
        // from the matrix.
        sim::HostMatrixObject* m = sim::At<sim::HostMatrixObject>(sim::map::kCamera + 4);
        m->m.forward[0] = x, m->m.forward[1] = y, m->m.forward[2] = z;
    }
};

// The expected yaw is the host's angle of (fx, fy) in degrees, less 90. For +X that is 360 - 90 =
// 270, for -Y 270 - 90 = 180, and for a vertical look, whose horizontal part is zero, 0 - 90 =
// -90.
TEST_F(Transitions, FromInVehicleToOnFootTheAnglesComeFromTheCamera) {
    struct Case {
        float fx, fy, fz;
        float yaw, pitch;
    };
    // About 0.7071, which gives the 45 degree cases a forward vector of length 1.
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 0.0f, 0.0f},      // +Y: pitch wraps to 360 and then to -0
        {0.0f, 0.0f, 1.0f, -90.0f, 90.0f},   // straight up (the host's angle of a zero vector is 0)
        {0.0f, 0.0f, -1.0f, -90.0f, -90.0f}, // straight down
        {-1.0f, 0.0f, 0.0f, 90.0f, 0.0f},    // -X
        {d, 0.0f, -d, 270.0f, -45.0f},       // +X, down 45: the host's angle of (d, 0) is 2 pi, not 0
        {0.0f, -d, d, 180.0f, 45.0f},        // -Y, up 45: the host's angle of (0, -d) is 3 pi / 2
    };
    for (const Case& c : cases) {
        // The decision leaves the kind at OnFoot, so it is put back each round; otherwise no
        // change would happen and the angles of the previous case would remain. The player is
        // never seated here, which is why the result is OnFoot.
        vt::ViewState.viewKind = vt::InVehicle;
        CameraLooksAlong(c.fx, c.fy, c.fz);
        vt::DecideViewKind();
        ASSERT_EQ(vt::ViewState.viewKind, vt::OnFoot);
        EXPECT_NEAR(vt::LookState.footYaw, c.yaw, 1e-4f) << c.fx << " " << c.fy << " " << c.fz;
        EXPECT_NEAR(vt::LookState.footPitch, c.pitch, 1e-4f) << c.fx << " " << c.fy << " " << c.fz;
    }
    vt::ViewState.viewKind = vt::InVehicle;
    CameraLooksAlong(0.0f, 1.0f, 0.0f);
    vt::DecideViewKind();
    // Checked by sign bit because -0 equals 0 in a comparison, so EXPECT_NEAR in the loop cannot
    // tell them apart.
    EXPECT_TRUE(std::signbit(vt::LookState.footPitch)) << "looking along +Y the pitch is -0";
}

// Only leaving a vehicle takes the angles from the camera. From None or Animated the yaw of 123
// must survive, while the pitch starts level.
TEST_F(Transitions, IntoOnFootFromOtherKindsZeroesOnlyThePitch) {
    for (vt::ViewKind from : {vt::None, vt::Animated}) {
        vt::LookState.footYaw = 123.0f;
        vt::LookState.footPitch = 33.0f;
        vt::ViewState.viewKind = from;
        vt::DecideViewKind();
        EXPECT_EQ(vt::ViewState.viewKind, vt::OnFoot);
        EXPECT_EQ(vt::LookState.footPitch, 0.0f);
        EXPECT_EQ(vt::LookState.footYaw, 123.0f);
    }
    vt::LookState.footPitch = 33.0f;
    vt::DecideViewKind(); // staying on foot
    EXPECT_EQ(vt::LookState.footPitch, 33.0f);
}

// Unlike the way out of a vehicle, the way in carries nothing over from the camera, even from
// OnFoot: both angles start at 0, straight ahead in the vehicle.
TEST_F(Transitions, IntoInVehicleZeroesTheAnglesStayingKeepsThem) {
    sim::EnterVehicle(player, sim::Vehicles.vehicle[1]);
    for (vt::ViewKind from : {vt::None, vt::OnFoot, vt::Animated}) {
        vt::LookState.vehicleYaw = 50.0f;
        vt::LookState.vehiclePitch = -20.0f;
        vt::ViewState.viewKind = from;
        vt::DecideViewKind();
        EXPECT_EQ(vt::ViewState.viewKind, vt::InVehicle);
        EXPECT_EQ(vt::LookState.vehicleYaw, 0.0f);
        EXPECT_EQ(vt::LookState.vehiclePitch, 0.0f);
    }
    // The loop left the kind at InVehicle, so this decision is no change of kind and must keep
    // both angles.
    vt::LookState.vehicleYaw = 50.0f;
    vt::LookState.vehiclePitch = -20.0f;
    vt::DecideViewKind();
    EXPECT_EQ(vt::LookState.vehicleYaw, 50.0f);
    EXPECT_EQ(vt::LookState.vehiclePitch, -20.0f);
}

} // namespace
