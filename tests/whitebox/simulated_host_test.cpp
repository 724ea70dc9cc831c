// The simulated host's routines that the plug-in calls, held to what the game's own routines do.
// Every test of the plug-in runs against these, so each is called here as the plug-in calls it: at
// the host's address, through the jump laid there, with the host's calling convention.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kit/host_call.h"
#include "platform/winapi.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/winapi.h"
#include "sim/world/animation.h"
#include "sim/world/character.h"
#include "sim/world/input.h"
#include "sim/world/matrix.h"
#include "sim/world/skeleton.h"

namespace {

// The routines' addresses in the game, 1.0 / 1.1.
constexpr sim::Ed kSetRotate = {0x4B93A0, 0x4B9490};
constexpr sim::Ed kInvert = {0x4B9BF0, 0x4B9CE0};
constexpr sim::Ed kAdjust = {0x4B9070, 0x4B9160};
constexpr sim::Ed kCopyValues = {0x4B8D70, 0x4B8E60};
constexpr sim::Ed kAssign = {0x4B8F40, 0x4B9030};
constexpr sim::Ed kConstructBound = {0x4B8D90, 0x4B8E80};
constexpr sim::Ed kAngleOfVector = {0x48CC30, 0x48CD30};
constexpr sim::Ed kPadLookUpDown = {0x494130, 0x4941F0};
constexpr sim::Ed kPadLookLeftRight = {0x493F80, 0x494040};
constexpr sim::Ed kClumpAnimOffset = {0x8F1B84, 0x8F1C38};
constexpr sim::Ed kModelCreateInstance = {0x4F8920, 0x4F8A00};
constexpr sim::Ed kClumpAnimInit = sim::Same(0x405480);

struct Rows {
    float right[3], forward[3], up[3], position[3];
};

sim::Matrix64 MatrixOf(const Rows& r, uint32_t word = 0) {
    sim::Matrix64 m{};
    std::memcpy(m.right, r.right, 12);
    std::memcpy(m.forward, r.forward, 12);
    std::memcpy(m.up, r.up, 12);
    std::memcpy(m.position, r.position, 12);
    m.rightWord = word, m.forwardWord = word + 1, m.upWord = word + 2, m.positionWord = word + 3;
    return m;
}

void ExpectRows(const sim::Matrix64& m, const Rows& expected, float tolerance) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(m.right[c], expected.right[c], tolerance) << "right " << c;
        EXPECT_NEAR(m.forward[c], expected.forward[c], tolerance) << "forward " << c;
        EXPECT_NEAR(m.up[c], expected.up[c], tolerance) << "up " << c;
        EXPECT_NEAR(m.position[c], expected.position[c], tolerance) << "position " << c;
    }
}

class SimulatedHost : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { sim::LayHostImage(GetParam()); }
};

// Right, forward and up of the host's rotation by x, y, z (radians), with c and s their cosines and
// sines: (cz cy - sz sx sy, cz sx sy + sz cy, -cx sy), (-sz cx, cz cx, sx),
// (sz sx cy + cz sy, sz sy - cz sx cy, cx cy); the position becomes 0.
TEST_P(SimulatedHost, TheRotationTakesYThenXThenZ) {
    struct Case {
        const char* what;
        float x, y, z;
        Rows expected;
    };
    // clang-format off
    const Case cases[] = {
        {"no angles", 0, 0, 0,
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}},
        {"a quarter turn about Y", 0, 1.57079637f, 0,
         {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
        {"quarter turns about X and Y", 1.57079637f, 1.57079637f, 0,
         {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}}},
        {"quarter turns about Y and Z", 0, 1.57079637f, 1.57079637f,
         {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"pitch and yaw", 0.4f, 0.0f, 1.2f,
         {{0.3623577f, 0.9320391f, 0.0f},
          {-0.8584649f, 0.3337536f, 0.3894183f},
          {0.3629531f, -0.1411087f, 0.9210610f},
          {0, 0, 0}}},
        {"three angles", 0.3f, -0.4f, 0.5f,
         {{0.8634798f, 0.3405871f, 0.3720256f},
          {-0.4580127f, 0.8383866f, 0.2955202f},
          {-0.2112509f, -0.4255682f, 0.8799232f},
          {0, 0, 0}}},
        {"three angles beyond a quarter turn", -1.1f, 0.7f, -2.5f,
         {{-0.9563502f, 0.0022251f, -0.2922146f},
          {0.2714646f, -0.3633956f, -0.8912074f},
          {-0.1081725f, -0.9316323f, 0.3469294f},
          {0, 0, 0}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::HostMatrixObject m{};
        m.m = MatrixOf({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {4, 5, 6}});
        vt::CallThis<void>(kSetRotate(), &m, c.x, c.y, c.z);
        ExpectRows(m.m, c.expected, 1e-6f);
    }
}

// The inverse takes every matrix as rigid: the transposed rotation, and the position
// -(transposed rotation x position). A matrix that scales is not inverted.
TEST_P(SimulatedHost, TheInverseIsTheRigidOne) {
    struct Case {
        const char* what;
        Rows m, expected;
    };
    // clang-format off
    const Case cases[] = {
        {"no rotation",
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}},
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -2, -3}}},
        {"a quarter turn about Z",
         {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}},
         {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {-2, 1, -3}}},
        {"a quarter turn about X",
         {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 5, -2}},
         {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 2, 5}}},
        {"a scale of 2 along X, taken as rigid",
         {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 0, 0}},
         {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-8, 0, 0}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::HostMatrixObject source{}, result{};
        source.m = MatrixOf(c.m);
        vt::CallCdecl<sim::HostMatrixObject*>(kInvert(), &result, &source);
        ExpectRows(result.m, c.expected, 1e-6f);
    }
}

// The adjust operation resets the orientation and keeps the position and the words after the rows.
TEST_P(SimulatedHost, AdjustResetsTheOrientation) {
    const Rows cases[] = {
        {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 6, 7}},
        {{0.8634798f, 0.3405871f, 0.3720256f},
         {-0.4580127f, 0.8383866f, 0.2955202f},
         {-0.2112509f, -0.4255682f, 0.8799232f},
         {-0.5f, 0.25f, 2}},
        {{1.5f, 0.2f, 0}, {0, 0.7f, 0.1f}, {0, 0, 3}, {0, 0, 0}},
    };
    for (const Rows& r : cases) {
        sim::HostMatrixObject m{};
        m.m = MatrixOf(r, 0x3F800000u);
        vt::CallThis<void>(kAdjust(), &m);
        ExpectRows(m.m, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {r.position[0], r.position[1], r.position[2]}},
                   0.0f);
        EXPECT_EQ(m.m.rightWord, 0x3F800000u);
        EXPECT_EQ(m.m.forwardWord, 0x3F800001u);
        EXPECT_EQ(m.m.upWord, 0x3F800002u);
        EXPECT_EQ(m.m.positionWord, 0x3F800003u);
    }
}

// The copy makes an unbound object of 64 bytes of values; the assignment copies 64 bytes and, into a
// bound object, writes them to its frame matrix too.
TEST_P(SimulatedHost, CopyAndAssignment) {
    const sim::Matrix64 values = MatrixOf({{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}}, 7);
    sim::HostMatrixObject copy;
    std::memset(&copy, 0xEE, sizeof copy);
    vt::CallThis<void>(kCopyValues(), &copy, &values);
    EXPECT_EQ(std::memcmp(&copy.m, &values, 64), 0);
    EXPECT_EQ(copy.bound, 0u);
    EXPECT_EQ(copy.ownsBound, 0);

    sim::HostMatrixObject source{};
    source.m = values;
    source.bound = 0x12345678; // the source's binding is its own
    for (bool bound : {true, false}) {
        SCOPED_TRACE(bound ? "bound" : "unbound");
        sim::Matrix64 frame = MatrixOf({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {9, 9, 9}});
        const sim::Matrix64 frameBefore = frame;
        sim::HostMatrixObject m{};
        if (bound) vt::CallThis<void>(kConstructBound(), &m, &frame, false);
        vt::CallThis<sim::HostMatrixObject*>(kAssign(), &m, &source);
        EXPECT_EQ(std::memcmp(&m.m, &values, 64), 0);
        EXPECT_EQ(m.bound, bound ? sim::Addr(&frame) : 0u);
        EXPECT_EQ(std::memcmp(&frame, bound ? &values : &frameBefore, 64), 0);
    }
}

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The angle of (x, y) from +x towards +y in [0, 2 pi], taken by octant: the arctangent of the smaller
// absolute coordinate over the larger, in single precision, added to or taken from a multiple of
// pi / 2. The results are the host's to the bit; the marked ones differ from atan2's (taken into
// [0, 2 pi)) in the last bit or more.
TEST_P(SimulatedHost, TheAngleOfAVectorByOctant) {
    struct Case {
        float x, y;
        float angle;
        bool notAtan2;
    };
    // clang-format off
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, false},
        {-0.0f, 0.0f, 0.0f, true},             // atan2 gives pi
        {1.0f, 0.0f, 0x1.921fb6p+2f, true},    // 2 pi, not 0
        {2.0f, -0.0f, 0x1.921fb6p+2f, true},   // 2 pi
        {0.0f, 1.0f, 0x1.921fb6p+0f, false},   // pi / 2
        {-1.0f, 0.0f, 0x1.921fb6p+1f, false},  // pi
        {0.0f, -1.0f, 0x1.2d97c8p+2f, false},  // 3 pi / 2
        {1.0f, 1.0f, 0x1.921fb6p-1f, false},   // pi / 4
        {5.0f, 2.0f, 0x1.85a378p-2f, true},    // x > y > 0
        {3.0f, 4.0f, 0x1.dac672p-1f, true},    // y > x > 0
        {-2.0f, 5.0f, 0x1.f38894p+0f, true},   // y > -x > 0
        {-4.0f, 3.0f, 0x1.3fc178p+1f, true},   // -x > y > 0
        {-5.0f, -2.0f, 0x1.c2d424p+1f, true},  // -x > -y > 0
        {-1.0f, -2.0f, 0x1.0feb60p+2f, true},  // -y > -x > 0
        {4.0f, -5.0f, 0x1.58c6bcp+2f, true},   // -y > x > 0
        {5.0f, -2.0f, 0x1.79c57ep+2f, false},  // x > -y > 0
    };
    // clang-format on
    for (const Case& c : cases) {
        const float angle = vt::CallCdecl<float>(kAngleOfVector(), c.x, c.y);
        EXPECT_EQ(Bits(angle), Bits(c.angle)) << c.x << ", " << c.y << ": " << angle;
        float a = std::atan2(c.y, c.x);
        if (a < 0.0f) a += 0x1.921fb6p+2f;
        EXPECT_EQ(Bits(a) != Bits(c.angle), c.notAtan2) << c.x << ", " << c.y;
    }
}

// The look axes are signed 16-bit values in AX; the upper half of EAX is whatever the host leaves.
TEST_P(SimulatedHost, ThePadsLookAxesFillOnlyAx) {
    for (int16_t v :
         {int16_t{0}, int16_t{1}, int16_t{-1}, int16_t{85}, int16_t{-85}, int16_t{170}, int16_t{-170}}) {
        sim::Pad.lookUpDown = v;
        sim::Pad.lookLeftRight = static_cast<int16_t>(-v);
        const uint32_t upDown = vt::CallThis<uint32_t>(kPadLookUpDown(), sim::At<void>(sim::PadAddress()));
        const uint32_t leftRight =
            vt::CallThis<uint32_t>(kPadLookLeftRight(), sim::At<void>(sim::PadAddress()));
        EXPECT_EQ(upDown, 0x5A5A0000u | static_cast<uint16_t>(v)) << v;
        EXPECT_EQ(leftRight, 0x5A5A0000u | static_cast<uint16_t>(-v)) << v;
    }
}

// A model instance has one animation data object, at the instance plus the host's global offset:
// its first word the association list, +0x10 the animation-frame records. A host with another offset
// has every instance's object there.
TEST_P(SimulatedHost, AnInstanceHasOneAnimationDataObjectAtTheGlobalOffset) {
    for (uint32_t offset : {0x3Cu, 0x84u}) {
        SCOPED_TRACE(offset);
        if (offset != 0x3C) sim::SetClumpAnimOffset(offset);
        EXPECT_EQ(sim::GetU32(kClumpAnimOffset()), offset);
        const uint32_t clump = sim::World.playerClump;
        const uint32_t data = sim::GetU32(clump + offset);
        ASSERT_NE(data, 0u);
        EXPECT_EQ(sim::GetU32(clump + (offset == 0x3C ? 0x84 : 0x3C)), 0u) << "nothing at the other offset";
        sim::ClearAssociations(clump);
        EXPECT_EQ(sim::GetU32(data), 0u);
        const uint32_t a = sim::AppendAssociation(clump, 3, 0, 1.0f, 0.0f);
        EXPECT_EQ(sim::GetU32(data), a + sim::kAssocLink);
        const uint32_t records = sim::GetU32(data + 0x10);
        for (int i = 0; i < sim::kRecordCount; ++i)
            EXPECT_EQ(sim::GetU32(records + 20 * static_cast<uint32_t>(i) + 16), sim::Bones.player.records[i])
                << i;

        // An instance the host makes and prepares for animation.
        const uint32_t description = sim::GetU32(sim::map::kModelInfoTable + 4);
        const uint32_t instance = vt::CallThis<uint32_t>(kModelCreateInstance(), sim::At<void>(description));
        vt::CallCdecl<void>(kClumpAnimInit(), instance);
        const uint32_t made = sim::GetU32(instance + offset);
        ASSERT_NE(made, 0u);
        EXPECT_EQ(sim::GetU32(made), 0u) << "an empty list";
        sim::AppendAssociation(instance, 200, 0x10, 1.0f, 0.0f);
        EXPECT_EQ(sim::FirstAssociation(instance) + sim::kAssocLink, sim::GetU32(made));
    }
}

INSTANTIATE_TEST_SUITE_P(BothEditions, SimulatedHost, ::testing::Values(sim::kEdition10, sim::kEdition11));

} // namespace

// The stand-in of FlushInstructionCache keeps the most recent ranges only, in the order asked, and
// counts them all: a run of a million frames must not grow by what each of its writes flushed.
TEST(SimulatedSystem, TheFlushesKeptAreTheLastOnesAndBounded) {
    const uint64_t before = sim::FlushCount();
    const uint32_t n = 5 * sim::kFlushesKept + 7;
    for (uint32_t i = 0; i < n; ++i)
        FlushInstructionCache(kCurrentProcess, sim::At<void>(0x9E0000 + i), i % 6 + 1);
    EXPECT_EQ(sim::FlushCount() - before, n);
    const std::vector<sim::CodeRange>& kept = sim::FlushedRanges();
    ASSERT_GE(kept.size(), sim::kFlushesKept);
    EXPECT_LT(kept.size(), 2 * sim::kFlushesKept);
    for (size_t k = 0; k < kept.size(); ++k) {
        const uint32_t i = n - static_cast<uint32_t>(kept.size() - k);
        EXPECT_EQ(kept[k].at, 0x9E0000 + i);
        EXPECT_EQ(kept[k].size, i % 6 + 1);
    }
}
