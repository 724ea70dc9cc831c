// The field of view of first-person mode, one camera frame at a time, with the mode state and the
// settings set directly and the host's pad and player's character in the simulated image.
#include <gtest/gtest.h>

#include <vector>

#include "camera/field_of_view.h"
#include "camera/view_state.h"
#include "plugin/mode.h"
#include "settings/record.h"
#include "sim/host/image.h"
#include "sim/world/character.h"
#include "sim/world/input.h"
#include "sim/world/weapons.h"

namespace {

// Steps the field of view of first-person mode frame by frame and compares the angle left after
// each step. The fixture lays the host image, clears the shared mode, view and settings state, and
// starts on foot, not aiming, at a base of 100 degrees. Tests then change the aim button, weapon
// slot, view kind or frame time and call the update, directly or through Run. The angle lives in
// the shared view state, so a second Run goes on from where the first ended.
class FieldOfView : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::LayHostImage(sim::kEdition10);
        // The whole-struct resets come before the single assignments, which they would otherwise
        // wipe out.
        vt::ModeState = {};
        vt::ModeController = {};
        vt::ViewState = {};
        vt::ModeState.active = true;
        vt::ViewState.viewKind = vt::OnFoot;
        vt::ModeState.frameDeltaMs = 50;
        vt::ViewState.currentFov = 100.0f;
        vt::SettingsRecord = {};
        vt::SettingsRecord.fieldOfView = 100.0f;
        vt::SettingsRecord.fieldOfViewAimA = 85.0f;
        vt::SettingsRecord.fieldOfViewAimB = 70.0f;
        sim::Pad.aim = false;
        // Slot 3 aims at the first aiming value, 85.
        Slot(3);
    }
    // The slot is one byte; the character's bytes around it hold other things.
    static void Slot(int slot) {
        const uint32_t at = sim::World.player + sim::kCharacterWeaponSlot;
        // The neighbours are non-zero so that a read wider than one byte gives a number that
        // matches no slot.
        sim::PutU8(at - 1, 0xA5);
        sim::PutU8(at, static_cast<uint8_t>(slot));
        sim::PutU8(at + 1, 0x5A), sim::PutU8(at + 2, 0x5A), sim::PutU8(at + 3, 0x5A);
    }
    static std::vector<float> Run(int frames) {
        std::vector<float> seen;
        for (int i = 0; i < frames; ++i) {
            vt::UpdateFieldOfView();
            seen.push_back(vt::ViewState.currentFov);
        }
        return seen;
    }
};

TEST_F(FieldOfView, AimingNarrowsAt200DegreesPerSecondAndReleasingWidens) {
    sim::Pad.aim = true;
    // 50 ms at 200 degrees per second is 10 degrees: 100 to 90, then the 5 left to 85.
    EXPECT_EQ(Run(3), (std::vector<float>{90, 85, 85}));
    sim::Pad.aim = false;
    EXPECT_EQ(Run(3), (std::vector<float>{95, 100, 100}));
}

TEST_F(FieldOfView, TheSlotChoosesTheAimingValue) {
    // The slot is stored as a byte, so -1 becomes 0xFF; with 0x80 and 0x7F it covers both signs of
    // that byte, and each keeps the base.
    struct {
        int slot;
        float target;
    } const kSlots[] = {{0, 100}, {1, 100}, {2, 85},   {3, 85},   {4, 85},     {5, 70},    {6, 70},
                        {7, 100}, {8, 100}, {12, 100}, {-1, 100}, {0x80, 100}, {0x7F, 100}};
    vt::ModeState.frameDeltaMs = 1000; // 200 degrees: far enough for any target in one frame
    sim::Pad.aim = true;
    for (const auto& s : kSlots) {
        vt::ViewState.currentFov = 100.0f;
        Slot(s.slot);
        vt::UpdateFieldOfView();
        EXPECT_EQ(vt::ViewState.currentFov, s.target) << "slot " << s.slot;
    }
}

TEST_F(FieldOfView, AimingOutsideTheOnFootViewKeepsOrReturnsToTheBase) {
    sim::Pad.aim = true;
    for (uint8_t kind : {vt::Animated, vt::InVehicle, vt::None}) {
        for (int slot : {3, 5}) {
            vt::ViewState.viewKind = kind;
            Slot(slot);
            vt::ViewState.currentFov = 100.0f;
            EXPECT_EQ(Run(2), (std::vector<float>{100, 100})) << int(kind) << " slot " << slot;
            vt::ViewState.currentFov = 85.0f; // narrowed on foot, then the view changed
            EXPECT_EQ(Run(2), (std::vector<float>{95, 100})) << int(kind) << " slot " << slot;
        }
    }
}

TEST_F(FieldOfView, AFrameOfNoTimeDoesNotMove) {
    sim::Pad.aim = true;
    vt::ModeState.frameDeltaMs = 0;
    // Between the target of 85 and the base of 100, so a move either way would show.
    vt::ViewState.currentFov = 92.5f;
    EXPECT_EQ(Run(2), (std::vector<float>{92.5f, 92.5f}));
}

TEST_F(FieldOfView, StepsInFractionsOfADegreeAndStopsAtTheTarget) {
    vt::ModeState.frameDeltaMs = 16; // 3.2 degrees
    vt::ViewState.currentFov = 94.0f;
    const std::vector<float> rising = Run(3);
    // 3.2 has no exact float form, hence the tolerance; the next step would reach 100.4 and is
    // held at exactly 100.
    EXPECT_FLOAT_EQ(rising[0], 97.2f);
    EXPECT_EQ(rising[1], 100.0f);
    EXPECT_EQ(rising[2], 100.0f);
    sim::Pad.aim = true;
    Slot(6);
    vt::ViewState.currentFov = 72.0f;
    EXPECT_EQ(Run(2), (std::vector<float>{70, 70}));
}

TEST_F(FieldOfView, FollowsTheSettingsOfEachFrame) {
    sim::Pad.aim = true;
    EXPECT_EQ(Run(1), (std::vector<float>{90}));
    vt::SettingsRecord.fieldOfViewAimA = 95.0f; // changed between two frames
    // From 90 the raised target now lies above, so the view widens by 5 though aim is still held.
    EXPECT_EQ(Run(1), (std::vector<float>{95}));
}

} // namespace
