// The first-person mode controller: follows the host camera's zoom fields, suspends while the host
// takes the camera over, and changes the host's values and code on entering and back on leaving.
#include "plugin/mode.h"

#include "animation/associations.h"
#include "camera/frame.h"
#include "camera/look.h"
#include "kit/copies.h"
#include "kit/host_call.h"
#include "kit/host_camera.h"
#include "kit/host_globals.h"
#include "kit/host_player.h"
#include "kit/log.h"
#include "plugin/mode_writes.h"
#include "settings/mode_notice.h"

namespace vt {

ModeStateBlock ModeState;
ModeControllerBlock ModeController;

namespace {

// Special camera modes during which first-person mode is suspended.
constexpr uint16_t kSpecialCameraModes[] = {7, 8, 34};

constexpr float kZoomNearest = 1.0f;
constexpr float kZoomFarthest = 4.0f;
constexpr uint16_t kVehicleZoomFirstPerson = 0x4000;
constexpr uint16_t kVehicleZoomLeft = 0x40A0;

uint8_t HostModeByte() {
    const uint32_t a = kHostModeByte.Address();
    return a == 0 ? 0 : HostField<uint8_t>(a, 0);
}

bool SpecialCameraMode(uint16_t mode) {
    for (uint16_t m : kSpecialCameraModes)
        if (mode == m) return true;
    return false;
}

// A missing player counts as on foot: nothing is read through it.
bool PlayerInVehicle() {
    const uint32_t player = HostPlayerCharacter();
    return player != 0 && HostField<uint8_t>(player, kCharacterInVehicle) != 0;
}

// The host's clock goes back when a saved game restores its time. Such a frame counts as one in
// which no time passed, for every rate and weight that follows the frame time, and the in-vehicle
// idle wait starts again from now (it would otherwise wait for the clock to catch up first).
void TakeFrameTime() {
    const int32_t t = HostTimerMs();
    if (!ModeController.previousTimerSet) {
        ModeController.previousTimerMs = t;
        ModeController.previousTimerSet = true;
    }
    // The difference modulo 2^32, read as signed: forward across the counter's wrap, negative only
    // when the clock went back.
    const int32_t delta = static_cast<int32_t>(static_cast<uint32_t>(t) -
                                               static_cast<uint32_t>(ModeController.previousTimerMs));
    if (delta < 0) {
        ModeState.frameDeltaMs = 0;
        RestartIdleWait(t);
    } else {
        ModeState.frameDeltaMs = delta;
    }
    ModeController.previousTimerMs = t;
}

// Entering and leaving change the host's code; what could not be changed is said in the log, and the
// mode switches all the same (the controller follows the host camera either way).
void LogCodeFailure(const char* when, Status status) {
    if (status != Status::Ok)
        LogLine("%s: the game's code was not changed everywhere: %s", when, StatusText(status));
}

// Called only by UpdateMode: entering while the mode is off, leaving while it is on. Resuming keeps
// the host's zoom values; suspending marks the mode to be resumed. While another plug-in holds a place
// the mode writes, entering writes nothing, host values included, and the mode stays off, which the
// screen says once, with the other plug-in's file where it is known: UpdateMode tries again in the
// next frame that would enter, so the mode comes on once the place is given back.
void EnterMode(bool resume) {
    if (const HeldPlace held = ModePlacesHeld(); held.at != 0) {
        ShowModeOffNotice(ModeOffReason::CodeHeld, held.module);
        return;
    }
    const uint32_t camera = HostCamera();
    ModeState.active = true;
    TakeDownModeOffNotice();
    // The mode's places in one go: the host patch set, the camera skip jump, the camera's two values.
    LogCodeFailure("entering first-person mode", ApplyModePlaces());
    if (resume) {
        ModeController.resumePending = false;
    } else {
        HostField<float>(camera, kCameraZoom) = kZoomNearest;
        HostField<uint16_t>(camera, kVehicleZoomWord) = kVehicleZoomFirstPerson;
    }
    EnterView();
    // A second copy of the plug-in that found this one running does nothing; the player is told the
    // first time the mode comes on, which is when it would otherwise go unnoticed.
    if (const char* idle = IdleCopyName(); idle != nullptr)
        ShowModeOffNotice(ModeOffReason::SecondCopy, idle, RunningCopyName());
}

void LeaveMode(bool suspend) {
    const uint32_t camera = HostCamera();
    ModeState.active = false;
    LogCodeFailure("leaving first-person mode", RevertModePlaces());
    if (suspend) {
        ModeController.resumePending = true;
    } else {
        HostField<float>(camera, kCameraZoom) = kZoomNearest;
        HostField<uint16_t>(camera, kVehicleZoomWord) =
            PlayerInVehicle() ? kVehicleZoomLeft : kVehicleZoomFirstPerson;
    }
    if (const uint32_t player = HostPlayerCharacter(); player != 0)
        EndStrongestCustomAnimation(HostField<uint32_t>(player, kCharacterModel), false);
    LeaveView();
}

// With the mode off: whether the host camera's zoom fields would turn it on in this frame.
bool ZoomCallsForMode(uint32_t camera) {
    if (PlayerInVehicle()) return HostField<uint16_t>(camera, kVehicleZoomWord) == 0;
    return ModeController.zoomFourSeen && HostField<float>(camera, kCameraZoom) == kZoomNearest;
}

// A player who zooms in with the classic controls sees nothing happen; the log and the screen say
// why, once.
void NoteClassicControls(uint32_t camera) {
    if (ModeController.classicControlsLogged || !ZoomCallsForMode(camera)) return;
    ModeController.classicControlsLogged = true;
    LogLine("first-person mode kept off: the game's controls are set to the classic configuration, and "
            "first-person mode needs the standard one");
    ShowModeOffNotice(ModeOffReason::ClassicControls);
}

} // namespace

void UpdateMode() {
    const uint32_t camera = HostCamera();
    TakeFrameTime();
    if (!ModeState.active) GiveBackModePlaces();
    const float zoom = HostField<float>(camera, kCameraZoom);
    if (zoom == kZoomFarthest) ModeController.zoomFourSeen = true;

    if (HostField<uint8_t>(camera, kCameraUsable) == 0 ||
        SpecialCameraMode(HostField<uint16_t>(camera, kCameraMode))) {
        if (ModeState.active) LeaveMode(true);
        return;
    }
    if (ModeController.resumePending) EnterMode(true);
    if (HostModeByte() != 0) {
        if (ModeState.active) LeaveMode(false);
        NoteClassicControls(camera);
        return;
    }
    if (!ModeState.active) {
        if (ZoomCallsForMode(camera)) EnterMode(false);
    } else if (PlayerInVehicle()) {
        const uint16_t vehicleZoom = HostField<uint16_t>(camera, kVehicleZoomWord);
        if (!(vehicleZoom == kVehicleZoomFirstPerson && zoom != kZoomFarthest)) {
            ModeController.zoomFourSeen = false;
            LeaveMode(false);
        }
    } else if (zoom == kZoomFarthest) {
        ModeController.zoomFourSeen = false;
        LeaveMode(false);
    }
}

void CameraProcessHandler() {
    UpdateMode();
    if (ModeState.active) CameraFrame();
}

} // namespace vt
