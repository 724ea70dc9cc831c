// On foot the look yaw is the character's own heading: it is read back from the character, turned
// by the input and written into the character again, so the body faces where the player looks.
#include <cmath>

#include "camera/bone_pose.h"
#include "camera/look.h"
#include "camera/look_state.h"
#include "camera/pad_response.h"
#include "camera/view_state.h"
#include "kit/host_globals.h"
#include "kit/host_matrix.h"
#include "kit/host_pad.h"
#include "kit/host_player.h"
#include "kit/host_skeleton.h"
#include "kit/mode_state.h"
#include "settings/record.h"

namespace vt {

namespace {

constexpr int32_t kStatusYawFrozenA = 24;
constexpr int32_t kStatusYawFrozenB = 6;
constexpr float kLargestWrappedYaw = 1.0e6f; // beyond it the yaw is reduced before the wrap

// Gives the matrix the rotation about Z by `heading`, keeping its position.
void TurnAboutZ(HostMatrix* m, float heading) {
    const float x = m->position[0], y = m->position[1], z = m->position[2];
    HostMatrixSetRotate(m, 0.0f, 0.0f, heading);
    m->position[0] = x, m->position[1] = y, m->position[2] = z;
}

// The yaw the look starts from, in degrees within 0..360: the character's heading, so that a turn
// the host gives the character between two frames carries the view along; just after leaving a
// vehicle, the yaw the camera left.
float StartingYaw(const HostMatrix& world) {
    if (ViewState.previousViewKind == InVehicle) return LookState.footYaw;
    float y = static_cast<float>(
        std::atan2(-static_cast<double>(world.forward[0]), static_cast<double>(world.forward[1])));
    y = y * kRadToDeg;
    if (y < 0.0f) y += 360.0f;
    if (y > 360.0f) y -= 360.0f;
    return y;
}

// Mouse and pad turn the look once per frame, with no time scaling: the pitch always, the yaw unless
// the character's status freezes it. Returns the yaw `y` turned, the mouse's part of it kept in
// footYaw already.
float TurnByInput(uint32_t pad, bool yawFrozen, float y) {
    const float startPitch = LookState.footPitch;
    const float startYaw = y;
    const float mouseSensitivity = SettingsRecord.mouseSensitivity;
    const float padSensitivity = SettingsRecord.gamepadSensitivity;
    const float invertMouse = static_cast<float>(SettingsRecord.invertMouse);
    const float invertPad = static_cast<float>(SettingsRecord.invertGamepad);
    LookState.footPitch = LookState.footPitch - ((MouseDy() * kMouseFactor) * invertMouse) * mouseSensitivity;
    const float vertical = PadLookSample(HostPadLookUpDown(pad));
    LookState.footPitch = LookState.footPitch - invertPad * (vertical * kPadFactor) * padSensitivity;
    if (yawFrozen) {
        y = LookState.footYaw;
    } else {
        LookState.footYaw = LookState.footYaw - (MouseDx() * kMouseFactor) * mouseSensitivity;
        const float horizontal = PadLookSample(HostPadLookLeftRight(pad));
        y = LookState.footYaw - (horizontal * kPadFactor) * padSensitivity;
    }
    // Sensitivities from the settings file are not bounded. Input that overflows into a pitch that is
    // not a number, or a yaw that is not finite (the wrap could not end), changes nothing.
    if (std::isnan(LookState.footPitch)) LookState.footPitch = startPitch;
    if (!std::isfinite(y)) y = startYaw;
    return y;
}

// Holds the pitch within its limits and stores the yaw `y` wrapped into 0..360 (exactly 360 stays
// 360) as footYaw.
void LimitLook(float y) {
    if (LookState.footPitch > kPitchLimit)
        LookState.footPitch = kPitchLimit;
    else if (LookState.footPitch < -kPitchLimit)
        LookState.footPitch = -kPitchLimit;
    // A yaw so large that taking 360 off no longer changes it would never leave the loop below.
    if (std::fabs(y) > kLargestWrappedYaw) y = static_cast<float>(std::fmod(static_cast<double>(y), 360.0));
    while (y > 360.0f)
        y = static_cast<float>(static_cast<double>(y) - 360.0);
    while (y < 0.0f)
        y += 360.0f;
    LookState.footYaw = y;
}

// The character faces the look: its world matrix, both heading fields and the frame its model hangs
// from (when it has a model) turn to footYaw.
void TurnCharacter(uint32_t character, HostMatrix& world) {
    const float h = LookState.footYaw * kDegToRad;
    TurnAboutZ(&world, h);
    HostField<float>(character, kCharacterHeadingB) = h;
    HostField<float>(character, kCharacterHeadingA) = h;
    const uint32_t model = CharacterModel(character);
    if (model == 0) return;
    const uint32_t root = HostField<uint32_t>(RecordFrame(model, kRootRecord), kFrameParent);
    HostMatrix m{};
    HostMatrixConstructBound(&m, LocalMatrix(root));
    TurnAboutZ(&m, h);
    HostMatrixWriteBack(&m);
    HostMatrixDestroy(&m);
}

// The neck follows the look (the camera then takes the head).
void PoseNeckToLook() {
    HostMatrix look{};
    HostMatrixSetRotate(&look, LookState.footPitch * kDegToRad, 0.0f, LookState.footYaw * kDegToRad);
    PoseNeck(&look);
    HostMatrixDestroy(&look);
}

} // namespace

// With the player's controls disabled no input is read and the character is not turned, but the
// neck still follows the look.
void OnFootLook() {
    const uint32_t character = HostPlayerCharacter();
    HostMatrix& world = HostField<HostMatrix>(character, kCharacterMatrix);
    const int32_t status = HostField<int32_t>(character, kCharacterStatus);
    const bool yawFrozen = status == kStatusYawFrozenA || status == kStatusYawFrozenB;

    float y = StartingYaw(world);
    LookState.footYaw = y;
    const uint32_t pad = PlayerPad();
    const bool enabled = !ControlsDisabled(pad);
    if (enabled) y = TurnByInput(pad, yawFrozen, y);
    LimitLook(y);
    if (enabled && !yawFrozen) TurnCharacter(character, world);
    PoseNeckToLook();
}

} // namespace vt
