#include "camera/field_of_view.h"

#include <cstdint>

#include "camera/view_state.h"
#include "kit/host_call.h"
#include "kit/host_pad.h"
#include "kit/host_player.h"
#include "kit/mode_state.h"
#include "settings/ini_values.h"
#include "settings/record.h"

namespace vt {

namespace {

constexpr float kDegreesPerSecond = 200.0f;

// The field of view when not aiming: the record's, or in a vehicle the player's own for vehicles
// when one is set (the character is asked only then).
float Base() {
    const float vehicleFov = IniSettings.vehicleFov;
    if (vehicleFov == kIniDefaults.vehicleFov) return SettingsRecord.fieldOfView;
    const uint32_t player = HostPlayerCharacter();
    const bool inVehicle = player != 0 && HostField<uint8_t>(player, kCharacterInVehicle) != 0;
    return inVehicle ? vehicleFov : SettingsRecord.fieldOfView;
}

float Target() {
    const float base = Base();
    if (!HostPadAimHeld(PlayerPad()) || ViewState.viewKind != OnFoot) return base;
    const uint32_t player = HostPlayerCharacter();
    if (player == 0) return base; // no character, so no weapon in hand
    switch (HostField<int8_t>(player, kCharacterWeaponSlot)) {
    case 2:
    case 3:
    case 4:
        return SettingsRecord.fieldOfViewAimA;
    case 5:
    case 6:
        return SettingsRecord.fieldOfViewAimB;
    default:
        return base;
    }
}

} // namespace

void StartFieldOfView() {
    ViewState.currentFov = SettingsRecord.fieldOfView;
}

void UpdateFieldOfView() {
    // Never negative: a frame whose host time went back has no time (the mode controller's rule).
    const float step = static_cast<float>(ModeState.frameDeltaMs) * kDegreesPerSecond / 1000.0f;
    const float target = Target();
    float& fov = ViewState.currentFov;
    if (fov > target) {
        fov -= step;
        if (fov < target) fov = target;
    } else if (fov < target) {
        fov += step;
        if (fov > target) fov = target;
    }
}

} // namespace vt
