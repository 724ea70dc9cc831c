#include "plugin/startup.h"

#include "animation/call_handlers.h"
#include "animation/custom_set.h"
#include "animation/jump_handlers.h"
#include "animation/weapon_driver.h"
#include "animation/weapon_swap.h"
#include "camera/bone_pose.h"
#include "camera/projection.h"
#include "kit/host_address.h"
#include "kit/host_events.h"
#include "plugin/mode.h"
#include "plugin/mode_handlers.h"
#include "kit/patch.h"
#include "kit/call_sites.h"
#include "settings/frame.h"
#include "settings/window.h"
#include "settings/window_images.h"

namespace vt {

namespace {

// Writes a call to `handler` over every 5-byte call of a site list, in list order.
template <typename F> void Redirect(const SiteList& list, F* handler) {
    for (int i = 0; i < list.count; ++i)
        WriteCall(list.sites[i].Translate(), AddressOf(handler));
}

// The routine the first site of a list calls, as a nominal host address: the site's nominal address + 5 +
// the displacement the host has there.
uint32_t FirstCallTarget(const SiteList& list) {
    const uint32_t nominal = list.sites[0].Select();
    if (nominal == 0) return 0;
    return nominal + 5 + ReadU32(list.sites[0].Translate() + 1);
}

} // namespace

// The order below is the order of installation; the frame order of the host decides when each
// handler later runs.
void StartUp() {
    if (HostVersion() == kEditionUnknown) return;

    // 1. The per-frame camera handler, after the host's camera processing.
    Subscribe(CameraProcessEvent, EventList::After, CameraProcessHandler);
    // 2. The neck pose handler, first before the character processing step.
    Subscribe(CharacterProcessEvent, EventList::Before, NeckPoseHandler);
    // 3. Start values of the first-person weapon table.
    WriteCustomWeaponAnimStartValues();
    // 4. The entity test at its four sites.
    Redirect(kEntityTestSites, PlayerEntityTestHandler);
    // 5. The host's world-to-screen projection, replaced as a whole.
    InstallProjection();
    // 6. Animation set-up.
    Subscribe(AnimSetupEvent, EventList::After, &LoadCustomAnimations);
    InstallGroupTableSize();
    Redirect(kSkipPlayerBlendSites, &SkipPlayerBlend);
    Redirect(kAddThrowAnimationSites, &AddThrowAnimation);
    Redirect(kStrongestStandardSites, &StrongestStandardPartial);
    Redirect(kStandardPartialAtSites, &StandardPartialAt);
    Redirect(kFindThrowSites, &FindThrowAssociation);
    InstallGroupDestructor();
    Redirect(kBlendCustomSites, &BlendCustomAnimation);
    Redirect(kAddCustomSites, &AddCustomAnimation);
    InstallAnimationStore();
    InstallJumpHandlers();
    Subscribe(WeaponAnimEvent, EventList::After, &DriveWeaponAnimation);
    Subscribe(CharacterProcessEvent, EventList::Before, &SwapInWeaponAnims);
    Subscribe(CharacterProcessEvent, EventList::After, &SwapOutWeaponAnims);
    // 7. Field of view: remember the host routine of the first site, then redirect the four sites.
    ModeState.fovRoutine = FirstCallTarget(kFovSites);
    Redirect(kFovSites, FovArgumentHandler);
    // 8. Settings: the frame handler, mouse capture and window images.
    Subscribe(DrawingEvent, EventList::After, SettingsFrame);
    Subscribe(InputEvent, EventList::After, CaptureMouse);
    Subscribe(GraphicsReadyEvent, EventList::After, CreateWindowImages);
    Subscribe(ShutdownEvent, EventList::After, ReleaseWindowImages);
    // 9. Character events: the head object and the character scale.
    Subscribe(CharacterHeadEvent, EventList::Before, HideHeadObject);
    Subscribe(CharacterHeadEvent, EventList::After, RestoreHeadObject);
    Subscribe(CharacterScaleEvent, EventList::Before, EnlargeCharacterScale);
    Subscribe(CharacterScaleEvent, EventList::After, RestoreCharacterScale);
}

} // namespace vt
