#include "plugin/startup.h"

#include <cstdio>

#include "animation/call_handlers.h"
#include "animation/custom_set.h"
#include "animation/jump_handlers.h"
#include "animation/weapon_driver.h"
#include "animation/weapon_swap.h"
#include "camera/frame.h"
#include "camera/projection.h"
#include "kit/call_chain.h"
#include "kit/call_sites.h"
#include "kit/copies.h"
#include "kit/edition.h"
#include "kit/host_address.h"
#include "kit/host_events.h"
#include "kit/log.h"
#include "kit/mode_places.h"
#include "kit/patch.h"
#include "kit/place_list.h"
#include "kit/place_registry.h"
#include "kit/status.h"
#include "plugin/mode.h"
#include "plugin/mode_handlers.h"
#include "plugin/mode_writes.h"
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
        HexText expected;
        HexText found;
        FormatHex(m.expected, m.count, expected);
        FormatHex(m.found, m.count, found);
        const char* name = EditionName(kKnownEditions[i]);
        const unsigned at = static_cast<unsigned>(m.nominal);
        if (!m.compared)
            LogLine("  not %s: nothing can be read at 0x%08X, a place of %s that Vantorel changes", name, at,
                    name);
        else if (m.readable)
            LogLine("  not %s: at 0x%08X the game has %s where %s has %s", name, at, found, name, expected);
        else
            LogLine("  not %s: nothing can be read at 0x%08X, where %s has %s", name, at, name, expected);
    }
}

// One step of installation: what it installs, in words for the log, the step itself, and the places
// of the host it writes (then or later), which recognition reads first.
struct InstallStep {
    const char* what;
    Status (*install)();
    PlaceList places[2];
};

// A step that subscribes `handler` to one list of `event`: the places it writes are the event's.
template <Event& event, EventList list, EventHandler handler>
constexpr InstallStep Subscription(const char* what) {
    return {what, [] { return Subscribe(event, list, handler); }, {EventPlaces(event)}};
}

// The order below is the order of installation; the frame order of the host decides when each
// handler later runs. A constant table: it is in place before the load-time entry runs start-up.
constexpr InstallStep kInstallOrder[] = {
    // 1. The per-frame camera handler, after the host's camera processing.
    Subscription<CameraProcessEvent, EventList::After, &CameraProcessHandler>("the camera handler"),
    // 2. The neck pose handler, first before the character processing step.
    Subscription<CharacterProcessEvent, EventList::Before, &NeckPoseHandler>("the neck pose handler"),
    // 3. Start values of the first-person weapon table.
    {"the weapon animation values",
     [] {
         WriteCustomWeaponAnimStartValues();
         return Status::Ok;
     },
     {}},
    // 4. The entity test at its four sites.
    {"the entity test", RedirectEntityTest, {CallSitePlaces(kEntityTestSites)}},
    // 5. The host's world-to-screen projection, replaced as a whole.
    {"the world-to-screen projection", InstallProjection, {DeclaredPlace(kProjectionEntry)}},
    // 6. Animation set-up.
    Subscription<AnimSetupEvent, EventList::After, &LoadCustomAnimations>("the animation loader"),
    // The group table's size and count, the group destructor and the store references, in one step:
    // all of them or, where another plug-in changed one, none.
    {"the first-person animations' room", InstallAnimationRoom, {DeclaredPlaces(kAnimationRoom)}},
    {"the skipped animation blends", RedirectSkipPlayerBlend, {CallSitePlaces(kSkipPlayerBlendSites)}},
    {"the throw animation", RedirectAddThrowAnimation, {CallSitePlaces(kAddThrowAnimationSites)}},
    {"the strongest partial animation",
     RedirectStrongestStandardPartial,
     {CallSitePlaces(kStrongestStandardSites)}},
    {"the partial animation look-up", RedirectStandardPartialAt, {CallSitePlaces(kStandardPartialAtSites)}},
    {"the throw look-up", RedirectFindThrowAssociation, {CallSitePlaces(kFindThrowSites)}},
    {"the weapon animation blends", RedirectBlendCustomAnimation, {CallSitePlaces(kBlendCustomSites)}},
    {"the weapon animation start", RedirectAddCustomAnimation, {CallSitePlaces(kAddCustomSites)}},
    {"the weapon code jumps", InstallJumpHandlers, {JumpSitePlaces(kJumpHandlerSites)}},
    Subscription<WeaponAnimEvent, EventList::After, &DriveWeaponAnimation>("the weapon animation driver"),
    Subscription<CharacterProcessEvent, EventList::Before, &SwapInWeaponAnims>("the weapon table swap"),
    Subscription<CharacterProcessEvent, EventList::After, &SwapOutWeaponAnims>("the weapon table restore"),
    // 7. Field of view: remember the host's routine, then redirect the four sites.
    {"the field of view", RedirectFovSites, {CallSitePlaces(kFovSites)}},
    // 8. Settings: the frame handler, mouse capture and window images (which read the pictures
    // through the host's image reader, switched to memory for it).
    Subscription<DrawingEvent, EventList::After, &SettingsFrame>("the settings handler"),
    Subscription<InputEvent, EventList::After, &CaptureMouse>("the settings window's mouse"),
    {"the settings window's pictures",
     [] { return Subscribe(GraphicsReadyEvent, EventList::After, CreateWindowImages); },
     {EventPlaces(GraphicsReadyEvent), DeclaredPlace(kStreamKindPlace)}},
    Subscription<ShutdownEvent, EventList::After, &ReleaseWindowImages>("the pictures' release"),
    // 9. Character events: the head object and the character scale.
    Subscription<CharacterHeadEvent, EventList::Before, &HideHeadObject>("hiding the head"),
    Subscription<CharacterHeadEvent, EventList::After, &RestoreHeadObject>("showing the head"),
    Subscription<CharacterScaleEvent, EventList::Before, &EnlargeCharacterScale>("the character's scale"),
    Subscription<CharacterScaleEvent, EventList::After, &RestoreCharacterScale>("the scale's restore"),
};
constexpr int kStepCount = sizeof kInstallOrder / sizeof kInstallOrder[0];
constexpr int kListsPerStep = sizeof kInstallOrder[0].places / sizeof kInstallOrder[0].places[0];

// Every list of places the plug-in writes: the mode's first (the host patch set's bytes tell
// the edition), then each step's.
const PlaceList& WrittenPlaces(int index) {
    if (index < kModePlaceListCount) return kModePlaceLists[index];
    index -= kModePlaceListCount;
    return kInstallOrder[index / kListsPerStep].places[index % kListsPerStep];
}

} // namespace

int RecogniseHostEdition() {
    return RecogniseEdition(&WrittenPlaces, kModePlaceListCount + kStepCount * kListsPerStep);
}

// A new log (the date and time, the plug-in's version and the edition), then every step of
// installation, up to the first one that fails. A copy of the plug-in loaded after another one does
// none of it: it leaves the running copy's log and the game as they are, but for one line in the log.
// A copy becomes the running one only once it has recognised the game.
void StartUp() {
    if (AnotherCopyRuns()) return;
    StartLog();
    LogLine("Vantorel %s", kVersion);
    const int edition = RecogniseHostEdition();
    SetHostVersion(edition);
    LogEdition(edition);
    if (edition == kEditionUnknown) return;
    MarkThisCopyRunning();
    BindModePlaces();
    for (const InstallStep& step : kInstallOrder) {
        if (const Status s = step.install(); s != Status::Ok) {
            // Where a write was refused, which place of the game's it was.
            char where[24] = "";
            if (s == Status::NotWritable && LastRefusedWrite() != 0)
                std::snprintf(where, sizeof where, "at 0x%08X ", static_cast<unsigned>(LastRefusedWrite()));
            LogLine("installing stopped at %s: %s%s; nothing after it was installed, so first-person mode "
                    "may not "
                    "work",
                    step.what, where, StatusText(s));
            return;
        }
    }
}

} // namespace vt
