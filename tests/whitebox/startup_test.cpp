// Start-up's order, where it decides what the host runs first: the character processing step runs
// the neck pose handler before the weapon table is swapped in, and the field-of-view routine is
// taken from the first site before that site is redirected.
#include <gtest/gtest.h>

#include "animation/weapon_swap.h"
#include "camera/frame.h"
#include "kit/host_events.h"
#include "plugin/mode.h"
#include "plugin/startup.h"
#include "sim/host/image.h"
#include "sim/host/map.h"

namespace {

TEST(StartUp, CharacterStepListsAndFieldOfViewRoutine) {
    sim::LayHostImage(sim::kEdition10);
    const uint32_t firstFovSite = sim::map::kFovSites[0]();
    const uint32_t hostFovRoutine = firstFovSite + 5 + sim::GetU32(firstFovSite + 1);
    vt::StartUp();
    const vt::Event& e = vt::CharacterProcessEvent;
    ASSERT_EQ(e.beforeCount, 2);
    EXPECT_EQ(e.before[0], &vt::NeckPoseHandler);
    EXPECT_EQ(e.before[1], &vt::SwapInWeaponAnims);
    ASSERT_EQ(e.afterCount, 1);
    EXPECT_EQ(e.after[0], &vt::SwapOutWeaponAnims);
    EXPECT_EQ(vt::ModeController.fovRoutine, hostFovRoutine);
    EXPECT_EQ(hostFovRoutine, sim::map::kFovRoutine());
    EXPECT_NE(firstFovSite + 5 + sim::GetU32(firstFovSite + 1), hostFovRoutine) << "the site is redirected";
}

} // namespace
