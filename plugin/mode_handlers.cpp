// The call-site and character-event handlers of first-person mode.
#include "plugin/mode_handlers.h"

#include <cstdint>

#include "camera/view_state.h"
#include "kit/asm_shared.h"
#include "kit/call_chain.h"
#include "kit/call_nesting.h"
#include "kit/call_sites.h"
#include "kit/host_call.h"
#include "kit/host_models.h"
#include "kit/host_player.h"
#include "kit/host_skeleton.h"
#include "kit/other_plugins.h"
#include "kit/patch.h"
#include "kit/place.h"
#include "kit/place_registry.h"
#include "plugin/mode.h"

namespace vt {

namespace {

constexpr float kCharacterScaleFactor = 1.8f;

// Whether the before handler of the current call changed the host's value, so that the after
// handler only ever undoes a change that was made (a link the before handler found missing).
bool g_headObjectHidden = false;
bool g_scaleEnlarged = false;
// Only the outermost of nested calls through each entry changes and restores the value.
CallNesting g_headCalls;
CallNesting g_scaleCalls;

// Address of the player's HeadObjectFlags, 0 when any link on the way is missing.
uint32_t HeadObjectFlagsAddress() {
    const uint32_t frame = HeadFrame(HostPlayerCharacter());
    if (frame == 0) return 0;
    const uint32_t link = HostField<uint32_t>(frame, kFrameAttachedObjects);
    if (link == 0) return 0;
    return link - kObjectFlagsBeforeLink;
}

// Address of the player's scaled model value, 0 when any link on the way is missing.
uint32_t ScaledValueAddress() {
    const uint32_t player = HostPlayerCharacter();
    if (player == 0) return 0;
    const int16_t model = HostField<int16_t>(player, kCharacterModelIndex);
    const uint32_t description = ModelDescription(static_cast<uint32_t>(model));
    if (description == 0) return 0;
    const uint32_t link1 = HostField<uint32_t>(description, kModelScaleLink1);
    if (link1 == 0) return 0;
    const uint32_t link2 = HostField<uint32_t>(link1, kModelScaleLink2);
    if (link2 == 0) return 0;
    return link2 + kModelScaleValue;
}

} // namespace

bool PlayerEntityTestHandler(uint32_t next, void* entity) {
    // Code another plug-in or a patch of the executable put at the site runs for every entity (a
    // test has no effect to skip, and that code sees every call); the host's own test is not asked
    // about the player.
    const uint32_t hostTest = kHostEntityTest.Address();
    const bool theirs = next != hostTest && CallThis<bool>(next, entity);
    if (ModeState.active) {
        const uint32_t player = HostPlayerCharacter();
        if (player != 0 && AddressOf(entity) == player) return false;
    }
    return next != hostTest ? theirs : CallThis<bool>(hostTest, entity);
}

Status RedirectEntityTest() {
    return RedirectThisTo<&PlayerEntityTestHandler>(kEntityTestSites, kHostEntityTest.Address());
}

namespace {

// What each field-of-view site called: its entry hands the plug-in's field of view on to it.
uint32_t g_fovNext[kMaxChainedSites];
static_assert(VT_FOV_SITES <= kMaxChainedSites);

uint32_t FovSiteEntry(int site) {
    return CodeAddress(&FovArgumentHandler) + static_cast<uint32_t>(site) * VT_FOV_ENTRY_SIZE;
}

} // namespace

Status RedirectFovSites() {
    // The host's routine: what the first site whose call leads into the host's module calls. A site
    // whose call leads elsewhere in the module is said in the log.
    ModeController.fovRoutine = 0;
    for (int i = 0; i < kFovSites.count && ModeController.fovRoutine == 0; ++i) {
        Place* site = PlaceFor(CallSitePlace(kFovSites.sites[i]));
        if (site != nullptr && Judge(*site).verdict == PlaceVerdict::Holds &&
            InHostModule(RelativeTarget(site->at)))
            ModeController.fovRoutine = RelativeTarget(site->at);
    }
    return RedirectCalls(kFovSites, ModeController.fovRoutine, &FovSiteEntry, g_fovNext);
}

void HideHeadObject() {
    if (!g_headCalls.Enter()) return;
    g_headObjectHidden = false;
    if (!ModeState.active) return;
    const uint32_t flags = HeadObjectFlagsAddress();
    if (flags == 0) return;
    ModeController.savedHeadObjectByte = HostField<uint8_t>(flags, 0);
    HostField<uint8_t>(flags, 0) = 0;
    g_headObjectHidden = true;
}

void RestoreHeadObject() {
    if (!g_headCalls.Leave()) return;
    if (!ModeState.active || !g_headObjectHidden) return;
    g_headObjectHidden = false;
    const uint32_t flags = HeadObjectFlagsAddress();
    if (flags != 0) HostField<uint8_t>(flags, 0) = ModeController.savedHeadObjectByte;
}

void EnlargeCharacterScale() {
    if (!g_scaleCalls.Enter()) return;
    g_scaleEnlarged = false;
    if (!ModeState.active) return;
    const uint32_t value = ScaledValueAddress();
    if (value == 0) return;
    HostField<float>(value, 0) = HostField<float>(value, 0) * kCharacterScaleFactor;
    g_scaleEnlarged = true;
}

void RestoreCharacterScale() {
    if (!g_scaleCalls.Leave()) return;
    if (!ModeState.active || !g_scaleEnlarged) return;
    g_scaleEnlarged = false;
    const uint32_t value = ScaledValueAddress();
    if (value != 0) HostField<float>(value, 0) = HostField<float>(value, 0) / kCharacterScaleFactor;
}

} // namespace vt

// The routine a field-of-view site's entry jumps on to, after putting the plug-in's field of view
// into the argument slot while the mode is on.
extern "C" VT_CDECL __attribute__((used)) uint32_t vt_fov_argument(float* argument, int32_t site) {
    using namespace vt;
    if (ModeState.active) *argument = ViewState.currentFov;
    return g_fovNext[site];
}
