// A simulated host with the player on foot and the camera's settings at their defaults, for the
// camera's white-box tests. Frames run in the host's order as far as the white-box build allows:
// the host's frame (input, characters' animation) and then the camera frame.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "camera/frame.h"
#include "camera/look_state.h"
#include "camera/view_state.h"
#include "plugin/mode.h"
#include "settings/record.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/world/animation.h"
#include "sim/world/character.h"
#include "sim/world/input.h"
#include "sim/world/matrix.h"
#include "sim/world/skeleton.h"
#include "sim/world/vehicle.h"
#include "tests/settings_file_bytes.h"

namespace camtest {

constexpr float kDegToRad = 0.017453292f;

inline void DefaultSettings() {
    settings_bytes::SetDefaults(vt::SettingsRecord);
}

// The host camera's fields as the camera frame writes them.
struct HostCameraView {
    const sim::Matrix64& matrix() const { return sim::At<sim::HostMatrixObject>(sim::map::kCamera + 4)->m; }
    const float* look() const { return sim::At<float>(sim::map::kCamera + 740); }
    const float* position() const { return sim::At<float>(sim::map::kCamera + 752); }
    const float* up() const { return sim::At<float>(sim::map::kCamera + 776); }
    float nearPlane() const { return sim::GetF32(sim::GetU32(sim::map::kCamera + 1952) + 128); }
};

inline bool Same(const sim::Matrix64& a, const sim::Matrix64& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline void ExpectRow(const float* actual, const float* expected, float tolerance, const char* what) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " component " << c;
}

inline void ExpectNegatedRow(const float* actual, const float* expected, float tolerance, const char* what) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(-actual[c], expected[c], tolerance) << what << " component " << c;
}

class CameraHost : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::LayHostImage(sim::kEdition10);
        DefaultSettings();
        vt::ModeState = {};
        vt::ModeController = {};
        vt::ViewState = {};
        std::memset(&vt::LookState, 0, sizeof vt::LookState);
        vt::ModeState.active = true;
        player = sim::World.player;
        clump = sim::World.playerClump;
    }

    // One host frame of `ms` milliseconds and then the camera frame, as the mode controller would run
    // it (it owns frameDeltaMs).
    void Frame(int32_t ms = 16) {
        sim::RunFrame(static_cast<uint32_t>(ms));
        vt::ModeState.frameDeltaMs = ms;
        vt::CameraFrame();
    }

    void SetStatus(int32_t status) {
        sim::PutU32(player + sim::kCharacterStatus, static_cast<uint32_t>(status));
    }

    sim::Matrix64 LocalOf(int record) const { return sim::FrameLocal(sim::Bones.player.records[record]); }
    sim::Matrix64 HeadWorld() const { return sim::FrameWorld(sim::Bones.player.nodeFrames[2]); }

    HostCameraView camera;
    uint32_t player = 0;
    uint32_t clump = 0;
};

// The camera rows the look matrix L must give: the host camera's right row is L's negated, the rest
// are L's.
inline void ExpectCameraIs(const HostCameraView& camera, const sim::Matrix64& look, float tolerance) {
    ExpectNegatedRow(camera.matrix().right, look.right, tolerance, "right");
    ExpectRow(camera.matrix().forward, look.forward, tolerance, "forward");
    ExpectRow(camera.matrix().up, look.up, tolerance, "up");
    ExpectRow(camera.look(), look.forward, tolerance, "look direction");
    ExpectRow(camera.up(), look.up, tolerance, "up direction");
}

} // namespace camtest
