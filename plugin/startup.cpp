#include "plugin/startup.h"

#include "animation/call_handlers.h"
#include "animation/custom_set.h"
#include "animation/jump_handlers.h"
#include "animation/weapon_driver.h"
#include "animation/weapon_swap.h"
#include "camera/bone_pose.h"
#include "camera/projection.h"
#include "kit/call_sites.h"
#include "kit/edition.h"
#include "kit/host_address.h"
#include "kit/host_events.h"
#include "kit/log.h"
#include "kit/patch.h"
#include "kit/status.h"
#include "plugin/mode.h"
#include "plugin/mode_handlers.h"
#include "settings/frame.h"
#include "settings/window.h"
#include "settings/window_images.h"
#include "vantorel_version.h"

namespace vt {

namespace {

// Writes a call to `handler` over every 5-byte call of a site list, in list order, up to the first
// site that cannot be written.
template <typename F> Status Redirect(const SiteList& list, F* handler) {
    for (int i = 0; i < list.count; ++i)
        if (const Status s = WriteCall(list.sites[i].Translate(), AddressOf(handler)); s != Status::Ok)
            return s;
    return Status::Ok;
}

// The routine the first site of a list calls.
uint32_t FirstCallTarget(const SiteList& list) {
    return RelativeTarget(list.sites[0].Translate());
}

const char* EditionName(int edition) {
    return edition == kEdition11 ? "1.1" : "1.0";
}

// Bytes as the log shows them: two hexadecimal digits each, separated by spaces.
void HexBytes(const uint8_t* bytes, size_t count, char (&text)[3 * kLongestCheck]) {
    static const char kDigits[] = "0123456789ABCDEF";
    size_t n = 0;
    for (size_t i = 0; i < count && i < kLongestCheck; ++i) {
        if (i > 0) text[n++] = ' ';
        text[n++] = kDigits[bytes[i] >> 4];
        text[n++] = kDigits[bytes[i] & 0xF];
    }
    text[n] = '\0';
}

// The edition recognised, or, when none was, the first check of each known edition that the host's
// code did not pass, in words for the player and bytes for a report.
void LogEdition(int edition) {
    if (edition != kEditionUnknown) {
        LogLine("game edition %s recognised", EditionName(edition));
        return;
    }
    LogLine("game edition not recognised (Vantorel knows 1.0 and 1.1): nothing was installed, the game runs "
            "without Vantorel");
    for (int i = 0; i < kKnownEditionCount; ++i) {
        const Mismatch& m = FirstMismatch(i);
        char expected[3 * kLongestCheck];
        char found[3 * kLongestCheck];
        HexBytes(m.expected, m.count, expected);
        HexBytes(m.found, m.count, found);
        const char* name = EditionName(kKnownEditions[i]);
        const unsigned at = static_cast<unsigned>(m.nominal);
        if (m.readable)
            LogLine("  not %s: at 0x%08X the game has %s where %s has %s", name, at, found, name, expected);
        else
            LogLine("  not %s: nothing can be read at 0x%08X, where %s has %s", name, at, name, expected);
    }
}

// One step of installation: what it installs, in words for the log, and the step itself.
struct InstallStep {
    const char* what;
    Status (*install)();
};

// The order below is the order of installation; the frame order of the host decides when each
// handler later runs. A constant table: it is in place before the load-time entry runs start-up.
constexpr InstallStep kInstallOrder[] = {
    // 1. The per-frame camera handler, after the host's camera processing.
    {"the camera handler",
     [] { return Subscribe(CameraProcessEvent, EventList::After, CameraProcessHandler); }},
    // 2. The neck pose handler, first before the character processing step.
    {"the neck pose handler",
     [] { return Subscribe(CharacterProcessEvent, EventList::Before, NeckPoseHandler); }},
    // 3. Start values of the first-person weapon table.
    {"the weapon animation values",
     [] {
         WriteCustomWeaponAnimStartValues();
         return Status::Ok;
     }},
    // 4. The entity test at its four sites.
    {"the entity test", [] { return Redirect(kEntityTestSites, PlayerEntityTestHandler); }},
    // 5. The host's world-to-screen projection, replaced as a whole.
    {"the world-to-screen projection", InstallProjection},
    // 6. Animation set-up.
    {"the animation loader",
     [] { return Subscribe(AnimSetupEvent, EventList::After, &LoadCustomAnimations); }},
    {"the animation group table's size", InstallGroupTableSize},
    {"the skipped animation blends", [] { return Redirect(kSkipPlayerBlendSites, &SkipPlayerBlend); }},
    {"the throw animation", [] { return Redirect(kAddThrowAnimationSites, &AddThrowAnimation); }},
    {"the strongest partial animation",
     [] { return Redirect(kStrongestStandardSites, &StrongestStandardPartial); }},
    {"the partial animation look-up", [] { return Redirect(kStandardPartialAtSites, &StandardPartialAt); }},
    {"the throw look-up", [] { return Redirect(kFindThrowSites, &FindThrowAssociation); }},
    {"the animation group destructor", InstallGroupDestructor},
    {"the weapon animation blends", [] { return Redirect(kBlendCustomSites, &BlendCustomAnimation); }},
    {"the weapon animation start", [] { return Redirect(kAddCustomSites, &AddCustomAnimation); }},
    {"the animation store", InstallAnimationStore},
    {"the weapon code jumps", InstallJumpHandlers},
    {"the weapon animation driver",
     [] { return Subscribe(WeaponAnimEvent, EventList::After, &DriveWeaponAnimation); }},
    {"the weapon table swap",
     [] { return Subscribe(CharacterProcessEvent, EventList::Before, &SwapInWeaponAnims); }},
    {"the weapon table restore",
     [] { return Subscribe(CharacterProcessEvent, EventList::After, &SwapOutWeaponAnims); }},
    // 7. Field of view: remember the host routine of the first site, then redirect the four sites.
    {"the field of view",
     [] {
         ModeState.fovRoutine = FirstCallTarget(kFovSites);
         return Redirect(kFovSites, FovArgumentHandler);
     }},
    // 8. Settings: the frame handler, mouse capture and window images.
    {"the settings handler", [] { return Subscribe(DrawingEvent, EventList::After, SettingsFrame); }},
    {"the settings window's mouse", [] { return Subscribe(InputEvent, EventList::After, CaptureMouse); }},
    {"the settings window's pictures",
     [] { return Subscribe(GraphicsReadyEvent, EventList::After, CreateWindowImages); }},
    {"the pictures' release", [] { return Subscribe(ShutdownEvent, EventList::After, ReleaseWindowImages); }},
    // 9. Character events: the head object and the character scale.
    {"hiding the head", [] { return Subscribe(CharacterHeadEvent, EventList::Before, HideHeadObject); }},
    {"showing the head", [] { return Subscribe(CharacterHeadEvent, EventList::After, RestoreHeadObject); }},
    {"the character's scale",
     [] { return Subscribe(CharacterScaleEvent, EventList::Before, EnlargeCharacterScale); }},
    {"the scale's restore",
     [] { return Subscribe(CharacterScaleEvent, EventList::After, RestoreCharacterScale); }},
};

} // namespace

// A new log (the date and time, the plug-in's version and the edition), then every step of
// installation, up to the first one that fails.
void StartUp() {
    StartLog();
    LogLine("Vantorel %s", kVersion);
    const int edition = HostVersion();
    LogEdition(edition);
    if (edition == kEditionUnknown) return;
    for (const InstallStep& step : kInstallOrder) {
        if (const Status s = step.install(); s != Status::Ok) {
            LogLine(
                "installing stopped at %s: %s; nothing after it was installed, so first-person mode may not "
                "work",
                step.what, StatusText(s));
            return;
        }
    }
}

} // namespace vt
