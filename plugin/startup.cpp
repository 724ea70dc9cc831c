#include "plugin/startup.h"

#include "animation/call_handlers.h"
#include "animation/custom_set.h"
#include "animation/jump_handlers.h"
#include "animation/weapon_driver.h"
#include "animation/weapon_swap.h"
#include "camera/bone_pose.h"
#include "camera/projection.h"
#include "kit/call_chain.h"
#include "kit/call_sites.h"
#include "kit/copies.h"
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

const char* EditionName(int edition) {
    return edition == kEdition11 ? "1.1" : "1.0";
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
        HexText expected = "";
        HexText found;
        if (m.expected != nullptr) FormatHex(m.expected, m.count, expected);
        FormatHex(m.found, m.count, found);
        const char* name = EditionName(kKnownEditions[i]);
        const unsigned at = static_cast<unsigned>(m.nominal);
        if (m.expected == nullptr)
            LogLine("  not %s: nothing can be read at 0x%08X, a place of %s that Vantorel changes", name, at,
                    name);
        else if (m.readable)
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
    {"the entity test",
     [] {
         return RedirectThisThrough<&PlayerEntityTestThrough>(kEntityTestSites, &PlayerEntityTestHandler);
     }},
    // 5. The host's world-to-screen projection, replaced as a whole.
    {"the world-to-screen projection", InstallProjection},
    // 6. Animation set-up.
    {"the animation loader",
     [] { return Subscribe(AnimSetupEvent, EventList::After, &LoadCustomAnimations); }},
    // The group table's size and count, the group destructor and the store references, in one step:
    // all of them or, where another plug-in changed one, none.
    {"the first-person animations' room", InstallAnimationRoom},
    {"the skipped animation blends",
     [] { return RedirectThrough<&SkipPlayerBlendThrough>(kSkipPlayerBlendSites, &SkipPlayerBlend); }},
    {"the throw animation",
     [] { return RedirectThrough<&AddThrowAnimationThrough>(kAddThrowAnimationSites, &AddThrowAnimation); }},
    {"the strongest partial animation",
     [] {
         return RedirectThrough<&StrongestStandardPartialThrough>(kStrongestStandardSites,
                                                                  &StrongestStandardPartial);
     }},
    {"the partial animation look-up",
     [] { return RedirectThrough<&StandardPartialAtThrough>(kStandardPartialAtSites, &StandardPartialAt); }},
    {"the throw look-up",
     [] { return RedirectThrough<&FindThrowAssociationThrough>(kFindThrowSites, &FindThrowAssociation); }},
    {"the weapon animation blends",
     [] { return RedirectThrough<&BlendCustomAnimationThrough>(kBlendCustomSites, &BlendCustomAnimation); }},
    {"the weapon animation start",
     [] { return RedirectThrough<&AddCustomAnimationThrough>(kAddCustomSites, &AddCustomAnimation); }},
    {"the weapon code jumps", InstallJumpHandlers},
    {"the weapon animation driver",
     [] { return Subscribe(WeaponAnimEvent, EventList::After, &DriveWeaponAnimation); }},
    {"the weapon table swap",
     [] { return Subscribe(CharacterProcessEvent, EventList::Before, &SwapInWeaponAnims); }},
    {"the weapon table restore",
     [] { return Subscribe(CharacterProcessEvent, EventList::After, &SwapOutWeaponAnims); }},
    // 7. Field of view: remember the host's routine, then redirect the four sites.
    {"the field of view", RedirectFovSites},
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
// installation, up to the first one that fails. A copy of the plug-in loaded after another one does
// none of it: it leaves the running copy's log and the game as they are, but for one line in the log.
void StartUp() {
    if (AnotherCopyRuns()) return;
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
