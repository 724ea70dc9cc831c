// In a vehicle the look angles are relative to the vehicle; the host's look-behind, look-left and
// look-right controls swing the view to fixed directions, and an idle view returns to the front.
#include <cmath>

#include "camera/bone_pose.h"
#include "camera/look.h"
#include "camera/look_state.h"
#include "camera/pad_response.h"
#include "kit/host_globals.h"
#include "kit/host_matrix.h"
#include "kit/host_pad.h"
#include "kit/host_player.h"
#include "kit/host_skeleton.h"
#include "kit/host_vehicle.h"
#include "kit/mode_state.h"
#include "settings/record.h"

namespace vt {

namespace {

constexpr float kYawLimit = 180.0f;
constexpr float kYawLimitStatus54 = 90.0f;
constexpr int32_t kStatusNoInputA = 49;
constexpr int32_t kStatusNoInputB = 56;
constexpr int32_t kStatusHalfYaw = 54;
constexpr int32_t kRecentreAfterMs = 2000;
constexpr float kIdlePitch = 30.0f; // inside these the view is not re-centred
constexpr float kIdleYaw = 50.0f;
constexpr float kLookAroundBehind = 1.0f;
constexpr float kLookAroundSide = 0.5f;
constexpr int16_t kFirstSeatModel = 90;
constexpr int16_t kLastSeatModel = 159;

// Moves a towards b by s, stopping at b.
float MoveTowards(float a, float b, float s) {
    if (a < b) {
        a += s;
        if (a >= b) a = b;
    } else if (a > b) {
        a -= s;
        if (a <= b) a = b;
    }
    return a;
}

float Clamp(float v, float limit) {
    if (v > limit) return limit;
    if (v < -limit) return -limit;
    return v;
}

float RatePerFrame(float degreesPerSecond) {
    return static_cast<float>(ModeState.frameDeltaMs) * degreesPerSecond / 1000.0f;
}

// The look-around controls drive the view; no axes and no limits.
void LookAround(uint32_t pad, float s720, float s180) {
    if (HostPadLookBehind(pad)) {
        LookState.vehicleYaw = LookState.vehicleYaw - s720;
        if (LookState.vehicleYaw <= -180.0f) LookState.vehicleYaw = -180.0f;
        LookState.vehiclePitch = MoveTowards(LookState.vehiclePitch, 0.0f, s180);
        LookState.lookAround = kLookAroundBehind;
    } else if (HostPadLookLeft(pad)) {
        LookState.vehicleYaw = MoveTowards(LookState.vehicleYaw, 90.0f, s720);
        LookState.vehiclePitch = MoveTowards(LookState.vehiclePitch, 0.0f, s180);
        LookState.lookAround = kLookAroundSide;
    } else if (HostPadLookRight(pad)) {
        LookState.vehicleYaw = MoveTowards(LookState.vehicleYaw, -90.0f, s720);
        LookState.vehiclePitch = MoveTowards(LookState.vehiclePitch, 0.0f, s180);
        LookState.lookAround = kLookAroundSide;
    } else {
        LookState.vehicleYaw = MoveTowards(LookState.vehicleYaw, 0.0f, s720);
        if (LookState.vehicleYaw == 0.0f) LookState.lookAround = 0.0f;
    }
}

void NormalLook(uint32_t character, uint32_t vehicle, uint32_t pad, float s150) {
    const int32_t status = HostField<int32_t>(character, kCharacterStatus);
    LookState.lookAround = 0.0f;
    const float mouseDx = MouseDx(), mouseDy = MouseDy();
    if (!ControlsDisabled(pad) && status != kStatusNoInputA && status != kStatusNoInputB) {
        const float startPitch = LookState.vehiclePitch;
        const float startYaw = LookState.vehicleYaw;
        const float mouseSensitivity = SettingsRecord.mouseSensitivity;
        const float padSensitivity = SettingsRecord.gamepadSensitivity;
        const float invertMouse = static_cast<float>(SettingsRecord.invertMouse);
        const float invertPad = static_cast<float>(SettingsRecord.invertGamepad);
        LookState.vehiclePitch =
            LookState.vehiclePitch - ((mouseDy * kMouseFactor) * invertMouse) * mouseSensitivity;
        const float vertical = PadLookSample(HostPadLookUpDown(pad));
        LookState.vehiclePitch =
            LookState.vehiclePitch - invertPad * (vertical * kPadFactor) * padSensitivity;
        LookState.vehicleYaw = LookState.vehicleYaw - (mouseDx * kMouseFactor) * mouseSensitivity;
        const float horizontal = PadLookSample(HostPadLookLeftRight(pad));
        LookState.vehicleYaw = LookState.vehicleYaw - (horizontal * kPadFactor) * padSensitivity;
        // Sensitivities from the settings file are not bounded. Input that overflows into an angle that
        // is not a number (infinities are held by the limits) changes nothing.
        if (std::isnan(LookState.vehiclePitch)) LookState.vehiclePitch = startPitch;
        if (std::isnan(LookState.vehicleYaw)) LookState.vehicleYaw = startYaw;
    }
    LookState.vehiclePitch = Clamp(LookState.vehiclePitch, kPitchLimit);
    LookState.vehicleYaw =
        Clamp(LookState.vehicleYaw, status == kStatusHalfYaw ? kYawLimitStatus54 : kYawLimit);

    // Idle timer: pad input does not count as activity.
    const int32_t now = HostTimerMs();
    const bool idleTimerHeld = HostField<float>(vehicle, kVehicleIdleValue) == 0.0f;
    const bool nearFront = std::fabs(LookState.vehiclePitch) <= kIdlePitch &&
                           std::fabs(LookState.vehicleYaw) <= kIdleYaw && LookState.recentring == 0;
    if (idleTimerHeld || nearFront || mouseDx != 0.0f || mouseDy != 0.0f) LookState.lastMouseActivityMs = now;

    const int32_t idle = static_cast<int32_t>(static_cast<uint32_t>(now) -
                                              static_cast<uint32_t>(LookState.lastMouseActivityMs));
    if (idle >= kRecentreAfterMs) {
        LookState.recentring = 1;
        LookState.vehicleYaw = MoveTowards(LookState.vehicleYaw, 0.0f, s150);
        LookState.vehiclePitch = MoveTowards(LookState.vehiclePitch, 0.0f, s150);
        if (LookState.vehicleYaw == 0.0f && LookState.vehiclePitch == 0.0f) LookState.recentring = 0;
    }
}

// The per-vehicle seat offset shifts record 9 and everything that hangs from it.
void ApplySeatOffset(uint32_t model, uint32_t vehicle) {
    const int16_t v = HostField<int16_t>(vehicle, kVehicleModelIndex);
    if (v < kFirstSeatModel || v > kLastSeatModel) return;
    const float* offset = SettingsRecord.vehicleOffsets[v - kFirstSeatModel];
    float* p = LocalMatrix(RecordFrame(model, kSeatRecord))->position;
    p[0] += offset[2];
    p[1] += offset[1];
    p[2] -= offset[0];
}

float Unit(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// Past 90 degrees to either side the body turns towards a stored pose and the hips shift.
void LookBack(uint32_t model) {
    const float a = LookState.vehicleYaw;
    if (a < -90.0f) {
        const float t = (-a - 90.0f) / 90.0f;
        BlendRecords(LookBackRightPose, t);
        const float w = Unit(t);
        float* p = LocalMatrix(RecordFrame(model, kRootRecord))->position;
        p[0] = (0.3f - p[0]) * w + p[0];
        p[1] = (0.0f - p[1]) * w + p[1];
        p[2] = (0.0f - p[2]) * w + p[2];
    } else if (a > 90.0f) {
        const float t = (a - 90.0f) / 90.0f;
        BlendRecords(LookBackLeftPose, t);
        const float w = Unit(t);
        float* p = LocalMatrix(RecordFrame(model, kRootRecord))->position;
        p[0] = p[0] - (p[0] + 0.7f) * w;
        p[1] = (0.0f - p[1]) * w + p[1];
        p[2] = (0.113f - p[2]) * w + p[2];
    }
}

} // namespace

void InVehicleLook() {
    const uint32_t character = HostPlayerCharacter();
    const uint32_t vehicle = HostField<uint32_t>(character, kCharacterVehicle);
    // The in-vehicle byte without a vehicle behind the pointer (the host between two states): there
    // is nothing to look around in, so the head keeps the pose the host gave it.
    if (vehicle == 0) return;
    const uint32_t pad = PlayerPad();
    const float s720 = RatePerFrame(720.0f);
    const float s180 = RatePerFrame(180.0f);
    const float s150 = RatePerFrame(150.0f);

    const bool behind = HostPadLookBehind(pad);
    const bool left = HostPadLookLeft(pad);
    const bool right = HostPadLookRight(pad);
    const int32_t status = HostField<int32_t>(character, kCharacterStatus);
    if (behind || left || right || (LookState.lookAround != 0.0f && status != kStatusHalfYaw))
        LookAround(pad, s720, s180);
    else
        NormalLook(character, vehicle, pad, s150);

    const uint32_t model = CharacterModel(character);
    if (model != 0) {
        ApplySeatOffset(model, vehicle);
        LookBack(model);
    }

    HostMatrix look{};
    HostMatrixSetRotate(&look, LookState.vehiclePitch * kDegToRad, 0.0f, LookState.vehicleYaw * kDegToRad);
    HostMatrix inVehicle{};
    HostMatrixMultiply(&inVehicle, &HostField<HostMatrix>(vehicle, kVehicleMatrix), &look);
    HostMatrixAssign(&look, &inVehicle);
    HostMatrixDestroy(&inVehicle);
    PoseHead(&look);
    HostMatrixDestroy(&look);
}

void RestartIdleWait(int32_t now) {
    LookState.lastMouseActivityMs = now;
}

} // namespace vt
