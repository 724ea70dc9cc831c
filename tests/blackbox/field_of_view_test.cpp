// The field of view of first-person mode as the host receives it: every camera frame moves it
// towards its target, and the host's four field-of-view sites hand it to the host's routine, which
// the host's sprite projection then follows.
#include <gtest/gtest.h>

#include <vector>

#include "kit/host_call.h"
#include "scratch_dir.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/field_of_view.h"
#include "sim/world/input.h"
#include "sim/world/projection.h"
#include "sim/world/weapons.h"

namespace {

class HostFieldOfView : public ::testing::TestWithParam<int> {
  protected:
    ScratchDir dir_;
    sim::Session session_{GetParam()};
    void SetUp() override {
        ASSERT_TRUE(session_.Loaded()) << session_.Error();
        sim::CameraNext = {.zoom = 4.0f};
        sim::RunFrame(16);
        sim::CameraNext = {.zoom = 1.0f};
        sim::RunFrame(16);
        ASSERT_EQ(sim::GetU8(sim::map::kCameraSkipSite), 0xE9) << "first-person mode is on";
    }
    // What the host's routine receives at every site after each of `frames` frames of `ms`.
    static std::vector<float> Frames(int frames, uint32_t ms) {
        std::vector<float> seen;
        for (int f = 0; f < frames; ++f) {
            sim::CameraNext = {};
            sim::RunFrame(ms);
            float got = 0;
            for (int site = 0; site < 4; ++site) {
                vt::CallCdecl<float>(sim::Pieces.fov[site], 70.0f);
                if (site > 0) {
                    EXPECT_EQ(sim::FovRoutineSeen().lastReceived, got) << site;
                }
                got = sim::FovRoutineSeen().lastReceived;
            }
            seen.push_back(got);
        }
        return seen;
    }
};

TEST_P(HostFieldOfView, AimingASlotThreeWeaponNarrowsAndReleasingWidens) {
    EXPECT_EQ(Frames(1, 50), (std::vector<float>{100}));
    sim::PutU8(sim::World.player + sim::kCharacterWeaponSlot, 3);
    sim::Pad.aim = true;
    EXPECT_EQ(Frames(3, 50), (std::vector<float>{90, 85, 85}));
    sim::Pad.aim = false;
    EXPECT_EQ(Frames(3, 50), (std::vector<float>{95, 100, 100}));
}

// Loading a saved game puts the host's clock back: the field of view holds for that frame.
TEST_P(HostFieldOfView, AClockThatGoesBackDoesNotMoveItThatFrame) {
    sim::PutU8(sim::World.player + sim::kCharacterWeaponSlot, 3);
    sim::Pad.aim = true;
    EXPECT_EQ(Frames(1, 50), (std::vector<float>{90}));
    sim::CameraNext = {};
    sim::RunFrameBack(10000);
    EXPECT_EQ(Frames(1, 0), (std::vector<float>{90})) << "where the frame whose time went back left it";
    EXPECT_EQ(Frames(2, 25), (std::vector<float>{85, 85}));
}

TEST_P(HostFieldOfView, SlotSixTakesTheSecondAimingValueAndTheSpritesFollow) {
    sim::PutU8(sim::World.player + sim::kCharacterWeaponSlot, 6);
    sim::Pad.aim = true;
    EXPECT_EQ(Frames(2, 150), (std::vector<float>{70, 70}));
    const float world[3] = {1.0f, -1.0f, 2.0f};
    const sim::Projected p = sim::ProjectThroughHost(0, world, 1);
    EXPECT_EQ(p.width, 320.0f) << "at 70 degrees the plain pinhole size";
    sim::Pad.aim = false;
    EXPECT_EQ(Frames(1, 150), (std::vector<float>{100}));
    EXPECT_FLOAT_EQ(sim::ProjectThroughHost(0, world, 1).width, 224.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, HostFieldOfView, ::testing::Values(sim::kEdition10, sim::kEdition11));

} // namespace
