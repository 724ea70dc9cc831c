// A simulated host with its animation system set up as after the plug-in's start-up writes, for
// the white-box tests of the animation code.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (its allocator replaces the C library's).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "../blackbox/scratch_dir.h"
#include "animation/custom_set.h"
#include "camera/view_state.h"
#include "kit/host_address.h"
#include "plugin/mode.h"
#include "plugin/startup.h"
#include "sim/host/image.h"
#include "sim/world/animation.h"
#include "sim/world/character.h"
#include "sim/world/weapons.h"

namespace animtest {

inline uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Bytes of the C heap in use: a release by the plug-in shows as a drop.
inline size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class AnimHost : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::LayHostImage(sim::kEdition10);
        ASSERT_EQ(vt::HostVersion(), vt::kEdition10);
        // A fresh image is a fresh start-up's: recognition reads it before anything is written.
        ASSERT_EQ(vt::RecogniseHostEdition(), vt::kEdition10);
        dir_ = std::make_unique<ScratchDir>();
        vt::ModeState = {};
        vt::ModeController = {};
        vt::ViewState = {};
        vt::CustomAnimSet = {};
        ASSERT_EQ(vt::InstallAnimationRoom(), vt::Status::Ok);
        ASSERT_EQ(vt::CustomAnimSet.room, vt::AnimRoom::Made);
        std::memset(vt::AnimationStoreBlock, 0, sizeof vt::AnimationStoreBlock);
    }
    // The host's set-up with the test file in the working folder, then the plug-in's load.
    void LoadSet() {
        sim::WriteTestAnimationFile();
        sim::BuildGroupTable();
        vt::LoadCustomAnimations();
        ASSERT_TRUE(vt::CustomAnimSet.ready);
    }
    // The host destroys its group table when it shuts down, which releases the set.
    void TearDown() override {
        sim::DestroyGroupTable();
        dir_.reset();
    }
    std::unique_ptr<ScratchDir> dir_;
    static uint32_t Entry25() { return sim::GroupTable() + 200; }
    static uint32_t Player() { return sim::World.player; }
    static uint32_t Clump() { return sim::World.playerClump; }
    static uint32_t Other() { return sim::World.otherClump; }
};

} // namespace animtest
