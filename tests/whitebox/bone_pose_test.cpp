// Quaternions and the blending of single bones towards stored rotations.
#include "tests/whitebox/camera_fixture.h"

#include <algorithm>

#include "camera/bone_pose.h"
#include "tests/whitebox/rotations.h"

namespace {

using camtest::CameraHost;

vt::FrameMatrix FromSim(const sim::Matrix64& m) {
    vt::FrameMatrix f;
    std::memcpy(&f, &m, sizeof f);
    return f;
}

// Compares component by component, so the sign counts too: q and -q are the same rotation, but
// only one of them passes here.
void ExpectQuaternion(const vt::Quaternion& q, float x, float y, float z, float w) {
    EXPECT_NEAR(q.x, x, 1e-6f);
    EXPECT_NEAR(q.y, y, 1e-6f);
    EXPECT_NEAR(q.z, z, 1e-6f);
    EXPECT_NEAR(q.w, w, 1e-6f);
}

// Looks at the three rotation rows only. A test that cares about the position or the words after
// the rows has to check them separately.
void ExpectSameRotation(const vt::FrameMatrix& a, const sim::Matrix64& b, float tolerance) {
    camtest::ExpectRow(a.right, b.right, tolerance, "right");
    camtest::ExpectRow(a.forward, b.forward, tolerance, "forward");
    camtest::ExpectRow(a.up, b.up, tolerance, "up");
}

// A half turn has trace 1 - 1 - 1 = -1, so w is 0 and the other components cannot be had by
// dividing by it. Each of these matrices has to be converted from its largest diagonal element
// instead.
TEST(Quaternions, IdentityAndTheFourHalfTurns) {
    ExpectQuaternion(vt::MatrixToQuaternion(FromSim(sim::Rotation(0, 0, 0))), 0, 0, 0, 1);
    vt::FrameMatrix m{};
    auto set = [&](float r0, float r1, float r2, float f0, float f1, float f2, float u0, float u1, float u2) {
        m = vt::FrameMatrix{{r0, r1, r2}, 0, {f0, f1, f2}, 0, {u0, u1, u2}, 0, {0, 0, 0}, 0};
    };
    set(1, 0, 0, 0, -1, 0, 0, 0, -1);
    // A turn by 180 degrees has w = cos 90 = 0 and sin 90 = 1 on its axis, here the first.
    ExpectQuaternion(vt::MatrixToQuaternion(m), 1, 0, 0, 0);
    set(-1, 0, 0, 0, 1, 0, 0, 0, -1);
    ExpectQuaternion(vt::MatrixToQuaternion(m), 0, 1, 0, 0);
    set(-1, 0, 0, 0, -1, 0, 0, 0, 1);
    ExpectQuaternion(vt::MatrixToQuaternion(m), 0, 0, 1, 0);
}

// The convention, pinned by rotations that are not their own inverse: a quarter turn about each axis,
// its rows and its quaternion written out (a quarter turn about Z takes right to (0, 1, 0)).
TEST(Quaternions, AQuarterTurnAboutEachAxis) {
    constexpr float h = 0.707106781f; // the sine and cosine of 45 degrees
    const struct {
        const char* axis;
        vt::FrameMatrix rows;
        vt::Quaternion q;
    } kCases[] = {
        {"X", {{1, 0, 0}, 0, {0, 0, 1}, 0, {0, -1, 0}, 0, {0, 0, 0}, 0}, {h, 0, 0, h}},
        {"Y", {{0, 0, -1}, 0, {0, 1, 0}, 0, {1, 0, 0}, 0, {0, 0, 0}, 0}, {0, h, 0, h}},
        {"Z", {{0, 1, 0}, 0, {-1, 0, 0}, 0, {0, 0, 1}, 0, {0, 0, 0}, 0}, {0, 0, h, h}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.axis);
        const vt::Quaternion q = vt::MatrixToQuaternion(c.rows);
        ExpectQuaternion(q, c.q.x, c.q.y, c.q.z, c.q.w);
        vt::FrameMatrix m{};
        vt::QuaternionToMatrix(c.q, &m);
        camtest::ExpectRow(m.right, c.rows.right, 1e-6f, "right");
        camtest::ExpectRow(m.forward, c.rows.forward, 1e-6f, "forward");
        camtest::ExpectRow(m.up, c.rows.up, 1e-6f, "up");
    }
}

// Rotations whose conversion takes each branch: positive trace, then x, y and z largest.
TEST(Quaternions, RoundTripsOnEveryBranch) {
    struct Case {
        const char* branch;
        float x, y, z;
    };
    // Angles are in radians. A turn by a about one axis has trace 1 + 2 cos a: 1.2 gives about
    // 1.72, while an angle near 3.1 gives nearly -1. The label goes only into the message of a
    // failure.
    const Case cases[] = {
        {"trace", 0.3f, -0.4f, 0.5f},
        {"trace", 0.0f, 0.0f, 1.2f},
        {"x", 2.6f, 0.1f, -0.2f},
        {"x, more than a right angle about X", 1.9f, 0.0f, 0.0f},
        {"x, near a half turn about X", 3.1f, 0.05f, 0.0f},
        {"y", 0.1f, 2.7f, 0.2f},
        {"y", -0.3f, -2.5f, 0.1f},
        {"z", 0.2f, -0.1f, 2.8f},
        {"z", 0.0f, 0.3f, -2.6f},
        {"mixed", 2.0f, 1.0f, 2.5f},
    };
    for (const Case& c : cases) {
        const sim::Matrix64 r = sim::Rotation(c.x, c.y, c.z);
        const vt::Quaternion q = vt::MatrixToQuaternion(FromSim(r));
        vt::FrameMatrix back{};
        // Going back to a matrix makes the check independent of the quaternion's sign, since q and
        // -q give the same rows.
        vt::QuaternionToMatrix(q, &back);
        SCOPED_TRACE(c.branch);
        ExpectSameRotation(back, r, 2e-6f);
    }
}

class Blends : public CameraHost {
  protected:
    vt::Quaternion RecordQuaternion(int record) const {
        return vt::MatrixToQuaternion(FromSim(LocalOf(record)));
    }
    // The same rotation written with the opposite sign, which lets a test make a blend start out
    // on the long way round.
    static vt::Quaternion Negated(vt::Quaternion q) { return {-q.x, -q.y, -q.z, -q.w}; }
    static vt::Quaternion Of(const sim::Matrix64& m) { return vt::MatrixToQuaternion(FromSim(m)); }

    // Spherical interpolation worked out independently, in double.
    static rotations::Rows Slerp(const sim::Matrix64& from, const sim::Matrix64& to, double t) {
        return rotations::RowsOf(rotations::Slerp(rotations::QuatOf(from.right, from.forward, from.up),
                                                  rotations::QuatOf(to.right, to.forward, to.up), t));
    }
};

TEST_F(Blends, TheSignTestTakesTheShortWay) {
    const sim::Matrix64 from = LocalOf(3);
    const sim::Matrix64 to = sim::Rotation(0.9f, -0.2f, 0.4f);
    vt::BlendRecord(3, Negated(Of(to)), 0.5f);
    rotations::ExpectRows(LocalOf(3), Slerp(from, to, 0.5), 2e-6);
    // Blending towards the record's own rotation negated keeps the rotation.
    const sim::Matrix64 before = LocalOf(4);
    vt::BlendRecord(4, Negated(Of(before)), 0.5f);
    ExpectSameRotation(FromSim(LocalOf(4)), before, 2e-6f);
}

// With equal rotations the angle is 0 and the sine formula would divide by zero, so this input
// needs a path of its own.
TEST_F(Blends, EqualRotationsTakeTheLinearPathAndKeepThePosition) {
    const sim::Matrix64 before = LocalOf(5);
    vt::BlendRecord(5, Of(before), 0.3f);
    const sim::Matrix64 after = LocalOf(5);
    ExpectSameRotation(FromSim(after), before, 2e-6f);
    // The position is compared byte for byte: a blend turns the bone and must not shift it, not
    // even by rounding.
    EXPECT_EQ(std::memcmp(after.position, before.position, 12), 0);
    EXPECT_EQ(after.rightWord, 0u);
    EXPECT_EQ(after.forwardWord, 0u);
    EXPECT_EQ(after.upWord, 0u);
    EXPECT_EQ(after.positionWord, 0x3F800000u) << "the word after the position reads 1.0";
}

TEST_F(Blends, WeightsAtTheEnds) {
    const sim::Matrix64 before = LocalOf(6);
    const sim::Matrix64 target = sim::Rotation(-0.7f, 0.5f, 2.0f);
    vt::BlendRecord(6, Of(target), 0.0f);
    ExpectSameRotation(FromSim(LocalOf(6)), before, 2e-6f);
    // This starts from the result of the blend before it. At weight 1 the starting rotation no
    // longer matters, so the target alone is expected.
    vt::BlendRecord(6, Of(target), 1.0f);
    ExpectSameRotation(FromSim(LocalOf(6)), target, 2e-6f);
}

TEST_F(Blends, BlendRecordsHoldsTheWeightToOneAndIgnoresNegativeWeights) {
    sim::Matrix64 rest[9];
    for (int r = 1; r <= 8; ++r)
        rest[r] = LocalOf(r);
    vt::BlendRecords(vt::LookBackRightPose, -0.2f);
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(std::memcmp(&rest[r], &sim::FrameLocal(sim::Bones.player.records[r]), 64), 0);
    vt::BlendRecords(vt::LookBackRightPose, 1.7f);
    for (int r = 1; r <= 8; ++r) {
        SCOPED_TRACE(r);
        rotations::ExpectRows(LocalOf(r), rotations::RowsOf(rotations::kLookBackRight[r - 1]), 2e-6);
        EXPECT_EQ(std::memcmp(LocalOf(r).position, rest[r].position, 12), 0);
    }
    // Record 9 is not part of a pose.
    const sim::Matrix64 rest9 = sim::RestLocal(sim::Bones.player, sim::Bones.player.records[9]);
    EXPECT_EQ(std::memcmp(&sim::FrameLocal(sim::Bones.player.records[9]), &rest9, 64), 0);
}

TEST_F(Blends, NothingHappensWithoutAModel) {
    sim::PutU32(player + sim::kCharacterModel, 0);
    // The records cannot be reached without the model; their frames must be untouched.
    const sim::Matrix64 before = LocalOf(2);
    // Weight 1 would replace the whole rotation, so a write that slipped through could not hide
    // within a small blend.
    vt::BlendRecord(2, {1, 0, 0, 0}, 1.0f);
    vt::BlendRecords(vt::LookBackLeftPose, 1.0f);
    vt::HostMatrix look{};
    const sim::Matrix64 rotation = sim::Rotation(0.5f, 0, 1.0f);
    std::memcpy(&look, &rotation, 64);
    vt::PoseNeck(&look);
    vt::PoseHead(&look);
    EXPECT_EQ(std::memcmp(&before, &sim::FrameLocal(sim::Bones.player.records[2]), 64), 0);
    // No frame has run since the set-up, so the head must still hold its rest matrix exactly.
    const sim::Matrix64 head = sim::FrameLocal(sim::Bones.player.nodeFrames[2]);
    const sim::Matrix64 restHead = sim::RestLocal(sim::Bones.player, sim::Bones.player.nodeFrames[2]);
    EXPECT_EQ(std::memcmp(&head, &restHead, 64), 0);
}

// From free look into a host-animated view the neck, spine and seat bones start at the last free-look
// pose and hand over to the animation over 21 frames of 16 ms.
TEST_F(Blends, TransitionWeightFallsOverTwentyOneFrames) {
    vt::ViewState.viewKind = vt::OnFoot;
    vt::LookState.footPitch = 50.0f;
    Frame();
    const vt::HostMatrix lastCamera = vt::ViewMatrix;
    SetStatus(36); // the host animates the character from now on
    Frame();
    ASSERT_EQ(vt::ViewState.viewKind, vt::Animated);
    EXPECT_FLOAT_EQ(vt::TransitionBlend.weight, 1.0f - 0.048f);
    // The first animated frame still shows the last free-look camera.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(vt::ViewMatrix.forward[c], lastCamera.forward[c], 2e-5f);
    int blended = 1;
    for (int frame = 2; frame <= 30; ++frame) {
        const float weight = vt::TransitionBlend.weight;
        Frame();
        const sim::Matrix64 rest = sim::RestLocal(sim::Bones.player, sim::Bones.player.records[2]);
        const bool atRest = std::memcmp(&rest, &sim::FrameLocal(sim::Bones.player.records[2]), 64) == 0;
        if (weight > 0.0f) {
            ++blended;
            EXPECT_FALSE(atRest) << frame;
            EXPECT_FLOAT_EQ(vt::TransitionBlend.weight, weight - 0.048f);
        } else {
            EXPECT_TRUE(atRest) << frame;
            EXPECT_EQ(vt::TransitionBlend.weight, weight);
        }
    }
    EXPECT_EQ(blended, 21);
}

// The angle in degrees between the rotations of two local matrices.
float DegreesBetween(const sim::Matrix64& a, const sim::Matrix64& b) {
    double trace = 0;
    for (int c = 0; c < 3; ++c)
        trace +=
            double(a.right[c]) * b.right[c] + double(a.forward[c]) * b.forward[c] + double(a.up[c]) * b.up[c];
    return static_cast<float>(std::acos(std::min(1.0, std::max(-1.0, (trace - 1) / 2))) * 57.29577951308232);
}

// The hand-over starts from the pose of the last free-look frame of records 1, 2 and 9, each as it
// was then (1 and 9 as the host's animation had turned them, 2 posed to the camera), and only theirs:
// in the next frame, at weight 1 - 0.048, each lies 0.048 of the way from that pose back to the
// animation's; record 8, turned too, is the animation's.
TEST_F(Blends, TransitionStartsFromTheLastFreeLookPoseOfRecordsOneTwoAndNine) {
    vt::ViewState.viewKind = vt::OnFoot;
    vt::LookState.footPitch = 50.0f;
    Frame();
    SetStatus(36); // the host animates the character from now on
    sim::RunFrame(16);
    vt::ModeState.frameDeltaMs = 16;
    for (int r : {1, 8, 9}) // this frame's animation turned them from the rest pose
        sim::FrameLocal(sim::Bones.player.records[r]) =
            sim::Product(LocalOf(r), sim::Rotation(0.3f * static_cast<float>(r), 0.0f, 1.2f));
    vt::CameraFrame();
    ASSERT_EQ(vt::ViewState.viewKind, vt::Animated);
    sim::Matrix64 lastFreeLook[10];
    for (int r : {1, 2, 9})
        lastFreeLook[r] = LocalOf(r);
    Frame();
    for (int r : {1, 2, 9}) {
        SCOPED_TRACE(r);
        const sim::Matrix64 animation = sim::RestLocal(sim::Bones.player, sim::Bones.player.records[r]);
        const float apart = DegreesBetween(animation, lastFreeLook[r]);
        ASSERT_GT(apart, 20.0f);
        EXPECT_NEAR(DegreesBetween(LocalOf(r), lastFreeLook[r]), 0.048f * apart, 0.02f);
    }
    const sim::Matrix64 rest8 = sim::RestLocal(sim::Bones.player, sim::Bones.player.records[8]);
    EXPECT_EQ(std::memcmp(&rest8, &sim::FrameLocal(sim::Bones.player.records[8]), 64), 0);
}

TEST_F(Blends, TransitionFromOtherKindsDoesNotBlend) {
    sim::EnterVehicle(player, sim::Vehicles.vehicle[0]);
    vt::ViewState.viewKind = vt::InVehicle;
    vt::TransitionBlend.weight = 0.7f;
    SetStatus(51);
    Frame();
    ASSERT_EQ(vt::ViewState.viewKind, vt::Animated);
    EXPECT_EQ(vt::TransitionBlend.weight, 0.0f);
    const sim::Matrix64 rest = sim::RestLocal(sim::Bones.player, sim::Bones.player.records[2]);
    EXPECT_EQ(std::memcmp(&rest, &sim::FrameLocal(sim::Bones.player.records[2]), 64), 0);
}

} // namespace
