// The world-to-screen projection as the host's sprite drawing sees it: every host call site that
// projects enters HostProjectPoint and, through the plug-in's jump at its entry, reaches the
// plug-in's projection, in every mode.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <tuple>

#include "kit/host_call.h"
#include "scratch_dir.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/os.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/world/camera.h"
#include "sim/world/field_of_view.h"
#include "sim/world/input.h"
#include "sim/world/projection.h"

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
    ASSERT_EQ(sim::HostFov(), 35.0f);
    const sim::Sprite* s = sim::Sprites.items;
    EXPECT_EQ(s[0].result.visible, 1);
    EXPECT_FLOAT_EQ(s[0].result.width, 640.0f) << "twice the pinhole size at half of 70 degrees";
    EXPECT_FLOAT_EQ(s[0].result.height, 448.0f);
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
    // The pinhole sizes at depth 2 on a 640 x 448 screen (320 x 224) times 70 / degrees.
    const struct {
        float degrees, width, height;
    } kSites[4] = {{40, 560, 392}, {50, 448, 313.6f}, {60, 373.333333f, 261.333333f}, {70, 320, 224}};
    for (int site = 0; site < 4; ++site) {
        const float degrees = kSites[site].degrees;
        vt::CallCdecl<float>(sim::Pieces.fov[site], degrees);
        EXPECT_EQ(sim::FovRoutineSeen().lastReceived, degrees);
        EXPECT_EQ(sim::HostFov(), degrees);
        const sim::Projected p = sim::ProjectThroughHost(site % sim::kProjectSiteCount, world, 1);
        EXPECT_FLOAT_EQ(p.width, kSites[site].width) << site;
        EXPECT_FLOAT_EQ(p.height, kSites[site].height) << site;
    }
    // The last site handed the host 70 degrees: the plain pinhole size again.
    EXPECT_EQ(sim::ProjectThroughHost(0, world, 1).width, 320.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, ProjectionJump, ::testing::Values(sim::kEdition10, sim::kEdition11));

// ---- What the routine answers, through every projecting site ----

// A point and what every projecting site must answer for it, in the usual set-up of the host unless
// the case names another: the far test on, far distance 800, field of view 70, a 640 x 448 screen.
struct Case {
    const char* what;
    float world[3]; // the view matrix is the identity: the point is its own view point
    uint8_t visible;
    float screen[3];
    float width = kUnwritten, height = kUnwritten; // kUnwritten: left alone
    bool exact = true;                             // compare bit for bit, else to 4 units in the last place
    uint32_t farTestWord = 1;                      // the 32-bit stack slot of the 8-bit flag
    float farClip = 800;
    float fov = 70;
    int32_t screenW = 640, screenH = 448;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

constexpr float kD21 = 0.21f;

const Case kCases[] = {
    {.what = "depth 0.2 is not visible", .world = {1, 2, 0.2f}, .visible = 0, .screen = {1, 2, 0.2f}},
    {.what = "depth 0.21 is visible",
     .world = {kD21, kD21, kD21},
     .visible = 1,
     .screen = {640, 448, kD21},
     .width = 640 / kD21,
     .height = 448 / kD21,
     .exact = false},
    {.what = "behind the camera", .world = {3, -4, -2}, .visible = 0, .screen = {3, -4, -2}},
    {.what = "at field of view 70 sizes are screen size / depth",
     .world = {1, -1, 2},
     .visible = 1,
     .screen = {320, -224, 2},
     .width = 320,
     .height = 224},
    {.what = "at field of view 35 sizes double",
     .world = {1, -1, 2},
     .visible = 1,
     .screen = {320, -224, 2},
     .width = 640,
     .height = 448,
     .fov = 35},
    {.what = "beyond the far distance with the test",
     .world = {0, 0, 900},
     .visible = 0,
     .screen = {0, 0, 900}},
    {.what = "at the far distance with the test", .world = {0, 0, 800}, .visible = 0, .screen = {0, 0, 800}},
    {.what = "just inside the far distance",
     .world = {0, 0, 799},
     .visible = 1,
     .screen = {0, 0, 799},
     .width = 640.0f / 799,
     .height = 448.0f / 799,
     .exact = false},
    {.what = "beyond the far distance without the test",
     .world = {0, 0, 900},
     .visible = 1,
     .screen = {0, 0, 900},
     .width = 640.0f / 900,
     .height = 448.0f / 900,
     .exact = false,
     .farTestWord = 0},
    {.what = "the far test is the low byte of its slot: off",
     .world = {0, 0, 900},
     .visible = 1,
     .screen = {0, 0, 900},
     .width = 640.0f / 900,
     .height = 448.0f / 900,
     .exact = false,
     .farTestWord = 0xABCDEF00u},
    {.what = "the far test is the low byte of its slot: on",
     .world = {0, 0, 900},
     .visible = 0,
     .screen = {0, 0, 900},
     .farTestWord = 0x00000102u},
    {.what = "the far distance is read at every call",
     .world = {0, 0, 900},
     .visible = 1,
     .screen = {0, 0, 900},
     .width = 640.0f / 900,
     .height = 448.0f / 900,
     .exact = false,
     .farClip = 1000},
    // (W / depth) / field of view * 70 in single precision, in that order.
    {.what = "rounding of another screen and field of view",
     .world = {1.3f, -0.7f, 3},
     .visible = 1,
     .screen = {FromBits(0x43AD5556), -140, 3},
     .width = FromBits(0x4360E64E),
     .height = FromBits(0x4328ACB9),
     .fov = 83,
     .screenW = 800,
     .screenH = 600},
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
