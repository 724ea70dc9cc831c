// The weapon part of the demo session: the player with a pistol in first-person mode, traced frame
// by frame as the host sees it (the strongest custom animation on the player, what the host's
// weapon code fired and reloaded with, and the pistol's record in the host's weapon table).
#include "sim/programs/demo/weapon_trace.h"

#include <cstdio>

#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/models.h"
#include "sim/world/weapons.h"

namespace sim {

namespace {

// One stretch of the script, `frames` host frames long. The camera write, the shot and the reload
// act on its first frame, while `sprint` is held through all of them.
struct WeaponStep {
    const char* note;
    CameraWrites camera;
    bool sprint, fire, reload;
    int frames;
};

// Played from top to bottom without a reset between steps, so a step depends on the mode and
// animations the earlier ones left. An empty note continues the step above with the buttons up:
// the shot gets one frame and then 34 more to play out before the reload.
const WeaponStep kWeaponScript[] = {
    {"out of the vehicle, all the way out", {.zoom = 4.0f}, false, false, false, 1},
    {"and in: first-person mode, pistol in hand", {.zoom = 1.0f}, false, false, false, 1},
    {"idling", {}, false, false, false, 3},
    {"sprinting", {}, true, false, false, 10},
    {"stops", {}, false, false, false, 10},
    {"fires", {}, false, true, false, 1},
    {"", {}, false, false, false, 34},
    {"reloads", {}, false, false, true, 1},
    {"", {}, false, false, false, 2},
    {"all the way out: the mode is left", {.zoom = 4.0f}, false, false, false, 1},
    {"fires out of the mode", {}, false, true, false, 1},
};

// Ids below 200 are skipped. The comparison is strict, so an animation at blend 0 never shows and
// the first in the list wins a tie. With 205 at 0.75 and 203 at 0.25 the text is "205 0.75".
void Describe(char* out, size_t size) {
    int32_t best = -1;
    float amount = 0.0f;
    bool ending = false;
    for (uint32_t a = FirstAssociation(World.playerClump); a != 0; a = NextAssociation(a)) {
        const int32_t id = static_cast<int32_t>(GetU32(a + kAssocAnimId));
        if (id >= 200 && GetF32(a + kAssocBlendAmount) > amount) {
            best = id, amount = GetF32(a + kAssocBlendAmount);
            // A falling blend counts as fading out even when the ending flag is not set.
            ending = (GetU32(a + kAssocFlags) & kFlagEnding) != 0 || GetF32(a + kAssocBlendDelta) < 0.0f;
        }
    }
    if (best < 0)
        std::snprintf(out, size, "-");
    else
        std::snprintf(out, size, "%d %.2f%s", best, double(amount), ending ? " out" : "");
}

} // namespace

void RunWeaponDemo() {
    // Table entries are 8 bytes, so offset 200 is entry 25, whose first word stays 0 while the
    // group has no templates. The table pointer is tested first because it is 0 until the table is
    // built.
    const bool loaded = GroupTable() != 0 && GetU32(GroupTable() + 200) != 0;
    std::printf("\nweapons: group 25 %s; custom: the player's strongest animation with an id of 200 or more, "
                "its blend\namount, \"out\" while it fades out\n",
                loaded ? "holds the 32 first-person animations" : "is empty (no ANIM/FPS.IFP)");
    std::printf("%5s %-14s %6s %7s %8s  %s\n", "frame", "custom", "fired", "reload", "table[2]", "");
    SetPlayerInVehicle(false);
    SetWeapon(World.player, 1, 2);
    WeaponControl& control = ControlOf(World.player);
    // A reference, so each row prints what the log holds after that row's frame.
    const WeaponLog& log = LogOf(World.player);
    for (const WeaponStep& step : kWeaponScript)
        for (int f = 0; f < step.frames; ++f) {
            // Later frames of a step get an empty write, so a zoom is requested once and not
            // forced again while the step runs.
            CameraNext = f == 0 ? step.camera : CameraWrites{};
            control.sprint = step.sprint;
            // Pressed for one frame and released on the next, whatever the length of the step.
            control.fire = step.fire && f == 0;
            control.reload = step.reload && f == 0;
            RunFrame(16);
            char custom[32];
            // Read after RunFrame, so the row shows the result of the inputs set above it.
            Describe(custom, sizeof custom);
            std::printf("%5u %-14s %6d %7d %8u  %s\n", Frames.frame, custom, log.firedId, log.reloadId,
                        GetU32(WeaponInfo(2) + kInfoAnimId), f == 0 ? step.note : "");
        }
}

} // namespace sim
