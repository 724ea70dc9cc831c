// The world-to-screen projection as the host's sprite drawing sees it: every host call site that
// projects enters HostProjectPoint and, through the plug-in's jump at its entry, reaches the
// plug-in's projection, in every mode.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <tuple>

#include "kit/host_call.h"
#include "scratch_dir.h"
#include "sim/world/camera.h"
#include "sim/world/field_of_view.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/world/input.h"
#include "sim/host/os.h"
#include "sim/world/projection.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"

namespace {

using sim::kUnwritten;

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float FromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

class ProjectionJump : public ::testing::TestWithParam<int> {};

TEST_P(ProjectionJump, EntryJumpsIntoThePluginAndTheHostBodyNeverRuns) {
    sim::Session session(GetParam());
    ASSERT_TRUE(session.Loaded()) << session.Error();
    const uint32_t entry = sim::map::kProjectPoint();
    ASSERT_EQ(sim::GetU8(entry), 0xE9);
    const uint32_t target = entry + 5 + sim::GetU32(entry + 1);
    EXPECT_TRUE(target < sim::kImageBegin || target >= sim::kImageEnd) << std::hex << target;

    const float world[3] = {1.0f, -1.0f, 2.0f};
    for (int site = 0; site < sim::kProjectSiteCount; ++site) {
        const sim::Projected p = sim::ProjectThroughHost(site, world, 1);
        EXPECT_EQ(p.visible, 1) << site;
        EXPECT_EQ(p.screen[0], 320.0f) << site;
        EXPECT_EQ(p.width, 320.0f) << site;
        EXPECT_EQ(sim::TransformPointCalls(), site + 1) << "the host's matrix routine does the product";
    }
    EXPECT_EQ(sim::HostProjectionCalls(), 0);
}

// The host's own routine, laid before the plug-in loads, projects differently (near limit 1.0,
// sprites that ignore the field of view); once the plug-in is in, the same host code gets the
// plug-in's answers.
TEST_P(ProjectionJump, ReplacesTheHostsOwnProjection) {
    const float close[3] = {0.0f, 0.0f, 0.5f};
    const float far[3] = {1.0f, -1.0f, 2.0f};

    sim::LayHostImage(GetParam());
    sim::SetHostFov(35.0f);
    EXPECT_EQ(sim::ProjectThroughHost(0, close, 1).visible, 0);
    const sim::Projected host = sim::ProjectThroughHost(1, far, 1);
    EXPECT_EQ(host.visible, 1);
    EXPECT_EQ(host.width, 320.0f);
    EXPECT_EQ(host.height, 224.0f);
    EXPECT_EQ(sim::HostProjectionCalls(), 2);

    sim::Session session(GetParam());
    ASSERT_TRUE(session.Loaded()) << session.Error();
    sim::SetHostFov(35.0f);
    EXPECT_EQ(sim::ProjectThroughHost(0, close, 1).visible, 1);
    const sim::Projected plugin = sim::ProjectThroughHost(1, far, 1);
    EXPECT_EQ(plugin.visible, 1);
    EXPECT_EQ(plugin.width, 640.0f);
    EXPECT_EQ(plugin.height, 448.0f);
    EXPECT_EQ(sim::HostProjectionCalls(), 0);
}

// The host's view matrix at 0x7095F0 takes the point into view space: here world Y is the depth
// and world Z is screen Y, seen from 10 units back.
TEST_P(ProjectionJump, ProjectsThroughTheHostsViewMatrix) {
    sim::Session session(GetParam());
    ASSERT_TRUE(session.Loaded()) << session.Error();
    sim::SetViewMatrix(sim::MatrixRows{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, -10}});
    const float world[3] = {2.0f, 12.0f, 3.0f};
    const sim::Projected p = sim::ProjectThroughHost(2, world, 1);
    EXPECT_EQ(p.visible, 1);
    EXPECT_EQ(p.screen[0], 640.0f);
    EXPECT_EQ(p.screen[1], 672.0f);
    EXPECT_EQ(p.screen[2], 2.0f);
    EXPECT_EQ(p.width, 320.0f);
    EXPECT_EQ(p.height, 224.0f);
}

bool FirstPersonOn() {
    return sim::GetU8(sim::map::kCameraSkipSite) == 0xE9;
}

void Frame(const sim::CameraWrites& writes = {}) {
    sim::CameraNext = writes;
    sim::RunFrame(16);
}

// The host's sprite drawing runs every frame while first-person mode stays off: the plug-in's
// projection answers it.
TEST_P(ProjectionJump, ActiveWithFirstPersonModeOff) {
    ScratchDir dir;
    sim::Session session(GetParam());
    ASSERT_TRUE(session.Loaded()) << session.Error();
    sim::SetHostFov(35.0f);
    sim::AddSprite(1.0f, -1.0f, 2.0f, true);
    sim::AddSprite(0.0f, 0.0f, 0.5f, true);
    sim::AddSprite(0.0f, 0.0f, 900.0f, true);
    for (int f = 0; f < 3; ++f)
        Frame();
    ASSERT_FALSE(FirstPersonOn());
    const float fov = sim::HostFov(); // the host may have set its own field of view meanwhile
    const sim::Sprite* s = sim::Sprites.items;
    EXPECT_EQ(s[0].result.visible, 1);
    EXPECT_FLOAT_EQ(s[0].result.width, 320.0f / fov * 70.0f);
    EXPECT_FLOAT_EQ(s[0].result.height, 224.0f / fov * 70.0f);
    EXPECT_EQ(s[1].result.visible, 1);
    EXPECT_EQ(s[2].result.visible, 0);
    EXPECT_EQ(s[2].result.screen[2], 900.0f);
    EXPECT_EQ(sim::HostProjectionCalls(), 0);
}

// In first-person mode the host's field-of-view sites hand its routine the plug-in's field of view
// (100 from the settings on entering), and the sprites the host draws scale with it.
TEST_P(ProjectionJump, ActiveInFirstPersonModeWithItsFieldOfView) {
    ScratchDir dir;
    sim::Session session(GetParam());
    ASSERT_TRUE(session.Loaded()) << session.Error();
    sim::AddSprite(1.0f, -1.0f, 2.0f, true);
    sim::AddSprite(0.0f, 0.0f, 0.5f, true);
    Frame({.zoom = 4.0f});
    Frame({.zoom = 1.0f});
    ASSERT_TRUE(FirstPersonOn());
    vt::CallCdecl<float>(sim::Pieces.fov[0], 70.0f);
    ASSERT_EQ(sim::HostFov(), 100.0f);
    Frame();
    const sim::Sprite* s = sim::Sprites.items;
    EXPECT_EQ(s[0].result.visible, 1);
    EXPECT_FLOAT_EQ(s[0].result.width, 224.0f);
    EXPECT_FLOAT_EQ(s[0].result.height, 156.8f);
    EXPECT_EQ(s[1].result.visible, 1);
    EXPECT_EQ(sim::HostProjectionCalls(), 0);
}

// Whatever reaches the host's field-of-view routine through its four sites becomes the host's
// field of view, and the sprites scale with it.
TEST_P(ProjectionJump, SpritesFollowTheFieldOfViewTheHostIsGiven) {
    sim::Session session(GetParam());
    ASSERT_TRUE(session.Loaded()) << session.Error();
    const float world[3] = {1.0f, -1.0f, 2.0f};
    for (int site = 0; site < 4; ++site) {
        const float degrees = 40.0f + 10.0f * static_cast<float>(site);
        vt::CallCdecl<float>(sim::Pieces.fov[site], degrees);
        EXPECT_EQ(sim::FovRoutineSeen().lastReceived, degrees);
        EXPECT_EQ(sim::HostFov(), degrees);
        const sim::Projected p = sim::ProjectThroughHost(site % sim::kProjectSiteCount, world, 1);
        EXPECT_FLOAT_EQ(p.width, 320.0f / degrees * 70.0f) << site;
        EXPECT_FLOAT_EQ(p.height, 224.0f / degrees * 70.0f) << site;
    }
    // The last site handed the host 70 degrees: the plain pinhole size again.
    EXPECT_EQ(sim::ProjectThroughHost(0, world, 1).width, 320.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, ProjectionJump, ::testing::Values(sim::kEdition10, sim::kEdition11));

// ---- What the routine answers, through every projecting site ----

struct Case {
    const char* what;
    float world[3];       // the view matrix is the identity: the point is its own view point
    uint32_t farTestWord; // the 32-bit stack slot of the 8-bit flag
    float farClip;
    float fov;
    int32_t screenW, screenH;
    uint8_t visible;
    float screen[3];
    float width, height; // kUnwritten: left alone
    bool exact;          // compare bit for bit, else to 4 units in the last place
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

constexpr float kD21 = 0.21f;

const Case kCases[] = {
    {"depth 0.2 is not visible",
     {1, 2, 0.2f},
     1,
     800,
     70,
     640,
     448,
     0,
     {1, 2, 0.2f},
     kUnwritten,
     kUnwritten,
     true},
    {"depth 0.21 is visible",
     {kD21, kD21, kD21},
     1,
     800,
     70,
     640,
     448,
     1,
     {640, 448, kD21},
     640 / kD21,
     448 / kD21,
     false},
    {"behind the camera", {3, -4, -2}, 1, 800, 70, 640, 448, 0, {3, -4, -2}, kUnwritten, kUnwritten, true},
    {"at field of view 70 sizes are screen size / depth",
     {1, -1, 2},
     1,
     800,
     70,
     640,
     448,
     1,
     {320, -224, 2},
     320,
     224,
     true},
    {"at field of view 35 sizes double", {1, -1, 2}, 1, 800, 35, 640, 448, 1, {320, -224, 2}, 640, 448, true},
    {"beyond the far distance with the test",
     {0, 0, 900},
     1,
     800,
     70,
     640,
     448,
     0,
     {0, 0, 900},
     kUnwritten,
     kUnwritten,
     true},
    {"at the far distance with the test",
     {0, 0, 800},
     1,
     800,
     70,
     640,
     448,
     0,
     {0, 0, 800},
     kUnwritten,
     kUnwritten,
     true},
    {"just inside the far distance",
     {0, 0, 799},
     1,
     800,
     70,
     640,
     448,
     1,
     {0, 0, 799},
     640.0f / 799,
     448.0f / 799,
     false},
    {"beyond the far distance without the test",
     {0, 0, 900},
     0,
     800,
     70,
     640,
     448,
     1,
     {0, 0, 900},
     640.0f / 900,
     448.0f / 900,
     false},
    {"the far test is the low byte of its slot: off",
     {0, 0, 900},
     0xABCDEF00u,
     800,
     70,
     640,
     448,
     1,
     {0, 0, 900},
     640.0f / 900,
     448.0f / 900,
     false},
    {"the far test is the low byte of its slot: on",
     {0, 0, 900},
     0x00000102u,
     800,
     70,
     640,
     448,
     0,
     {0, 0, 900},
     kUnwritten,
     kUnwritten,
     true},
    {"the far distance is read at every call",
     {0, 0, 900},
     1,
     1000,
     70,
     640,
     448,
     1,
     {0, 0, 900},
     640.0f / 900,
     448.0f / 900,
     false},
    // (W / depth) / field of view * 70 in single precision, in that order.
    {"rounding of another screen and field of view",
     {1.3f, -0.7f, 3},
     1,
     800,
     83,
     800,
     600,
     1,
     {FromBits(0x43AD5556), -140, 3},
     FromBits(0x4360E64E),
     FromBits(0x4328ACB9),
     true},
};

class ProjectionCases : public ::testing::TestWithParam<std::tuple<int, Case>> {};

TEST_P(ProjectionCases, EverySiteGetsThePluginsAnswer) {
    const auto& [edition, c] = GetParam();
    sim::Session session(edition);
    ASSERT_TRUE(session.Loaded()) << session.Error();
    sim::SetFarClip(c.farClip);
    sim::SetHostFov(c.fov);
    sim::SetScreenSize(c.screenW, c.screenH);
    for (int site = 0; site < sim::kProjectSiteCount; ++site) {
        SCOPED_TRACE(site);
        const sim::Projected p = sim::ProjectThroughHost(site, c.world, c.farTestWord);
        EXPECT_EQ(p.visible, c.visible);
        const float got[5] = {p.screen[0], p.screen[1], p.screen[2], p.width, p.height};
        const float want[5] = {c.screen[0], c.screen[1], c.screen[2], c.width, c.height};
        for (int i = 0; i < 5; ++i) {
            if (c.exact || want[i] == kUnwritten)
                EXPECT_EQ(Bits(got[i]), Bits(want[i])) << i << ": " << got[i] << " want " << want[i];
            else
                EXPECT_FLOAT_EQ(got[i], want[i]) << i;
        }
    }
    EXPECT_EQ(sim::HostProjectionCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, ProjectionCases,
                         ::testing::Combine(::testing::Values(sim::kEdition10, sim::kEdition11),
                                            ::testing::ValuesIn(kCases)));

} // namespace
