#include "camera/frame.h"

#include <cmath>

#include "camera/bone_pose.h"
#include "camera/field_of_view.h"
#include "camera/head_bob.h"
#include "camera/look.h"
#include "camera/look_state.h"
#include "camera/view_state.h"
#include "kit/host_animation.h"
#include "kit/host_camera.h"
#include "kit/host_matrix.h"
#include "kit/host_player.h"
#include "kit/mode_state.h"
#include "settings/ini_values.h"
#include "settings/record.h"

namespace vt {

LookStateBlock LookState;
ViewStateBlock ViewState;
HostMatrix ViewMatrix;

namespace {

constexpr float kQuarterTurn = 1.57079637f;
constexpr float kHeadToCamera = 0.1f; // along the head node's own X axis
constexpr float kNearPlane = 0.01f;

// Status codes and host animations that hand the view to the host's animation.
constexpr int32_t kStatusVehicleAnimated = 51;
constexpr int32_t kStatusFootAnimated[] = {36, 37, 39, 48, 49, 50, 52, 56};
constexpr int32_t kVehicleAnimations[] = {134, 81, 79}; // asked in this order
constexpr int32_t kFootAnimation = 154;

// ViewMatrix is a host object: the host's destructor runs on it when the library goes, once the
// host has worked on it (before that there may be no host to call).
bool g_viewMatrixUsed = false;
struct ViewMatrixRelease {
    ~ViewMatrixRelease() {
        if (g_viewMatrixUsed) HostMatrixDestroy(&ViewMatrix);
    }
} g_viewMatrixRelease;

float Degrees(float radians) {
    return radians * kRadToDeg;
}

ViewKind VehicleKind(uint32_t character) {
    if (HostField<int32_t>(character, kCharacterStatus) == kStatusVehicleAnimated) return Animated;
    const uint32_t model = CharacterModel(character);
    if (model == 0) return InVehicle;
    for (int32_t id : kVehicleAnimations)
        if (HostGetAssociation(model, id) != 0) return Animated;
    return InVehicle;
}

// The look angles continue from the camera as it was last written.
void TakeFootAnglesFromCamera() {
    const float* f = HostField<HostMatrix>(HostCamera(), kCameraMatrix).forward;
    LookState.footYaw = Degrees(HostAngleOfVector(f[0], f[1])) - 90.0f;
    const float flat = std::sqrt(f[0] * f[0] + f[1] * f[1]);
    float p = 360.0f - (Degrees(HostAngleOfVector(f[2], flat)) - 90.0f);
    while (p > 360.0f)
        p -= 360.0f;
    while (p < 0.0f)
        p += 360.0f;
    if (p > 180.0f) p = -(360.0f - p);
    LookState.footPitch = p;
}

// The camera's right row level with the world's horizon, its look direction kept: the roll is taken
// out. A camera looking straight up or down has no horizon to level with and is left as it is.
void LevelHorizon(HostMatrix& m) {
    const float* f = m.forward;
    float rx = f[1], ry = -f[0]; // forward x world up: level, at right angles to the look
    const float length = std::sqrt(rx * rx + ry * ry);
    if (!(length > 1e-4f)) return;
    rx /= length;
    ry /= length;
    if (rx * m.right[0] + ry * m.right[1] < 0.0f) { // a camera upside down stays so
        rx = -rx;
        ry = -ry;
    }
    m.right[0] = rx;
    m.right[1] = ry;
    m.right[2] = 0.0f;
    // up = right x forward
    m.up[0] = ry * f[2];
    m.up[1] = -rx * f[2];
    m.up[2] = rx * f[1] - ry * f[0];
}

} // namespace

void DecideViewKind() {
    const uint32_t character = HostPlayerCharacter();
    ViewState.previousViewKind = ViewState.viewKind;
    if (HostField<uint8_t>(character, kCharacterInVehicle) != 0) {
        const ViewKind kind = VehicleKind(character);
        ViewState.viewKind = kind;
        if (kind == InVehicle && ViewState.previousViewKind != InVehicle) {
            LookState.vehicleYaw = 0.0f;
            LookState.vehiclePitch = 0.0f;
        }
        return;
    }
    const int32_t status = HostField<int32_t>(character, kCharacterStatus);
    for (int32_t s : kStatusFootAnimated) {
        if (status == s) {
            ViewState.viewKind = Animated;
            return;
        }
    }
    const uint32_t model = CharacterModel(character);
    if (model != 0 && HostGetAssociation(model, kFootAnimation) != 0) {
        ViewState.viewKind = Animated;
        return;
    }
    ViewState.viewKind = OnFoot;
    if (ViewState.previousViewKind == OnFoot) return;
    if (ViewState.previousViewKind == InVehicle)
        TakeFootAnglesFromCamera();
    else
        LookState.footPitch = 0.0f;
}

void ComposeBaseMatrix(HostMatrix* result) {
    uint8_t buffer[64];
    HostMatrix head{};
    HostMatrixCopyValues(
        &head, HostFrameWorldMatrix(
                   reinterpret_cast<const void*>(NodeFrame(HostPlayerCharacter(), kHeadNode)), buffer));
    HostMatrix toCamera{};
    HostMatrixSetRotate(&toCamera, 0.0f, kQuarterTurn, 0.0f);
    toCamera.position[0] = kHeadToCamera;
    toCamera.position[1] = 0.0f;
    toCamera.position[2] = 0.0f;
    HostMatrixMultiply(result, &head, &toCamera);
    HostMatrixDestroy(&toCamera);
    HostMatrixDestroy(&head);
}

void CameraFrame() {
    // Without a player, a head to take the camera from or a render camera there is no frame.
    const uint32_t player = HostPlayerCharacter();
    if (player == 0 || HeadFrame(player) == 0) return;
    const uint32_t camera = HostCamera();
    const uint32_t render = HostField<uint32_t>(camera, kCameraRender);
    if (render == 0) return;

    DecideViewKind();
    switch (ViewState.viewKind) {
    case OnFoot:
        OnFootLook();
        break;
    case Animated:
        UpdateTransitionBlend(&ViewMatrix);
        break;
    case InVehicle:
        InVehicleLook();
        break;
    default:
        break;
    }

    HostMatrix base{};
    ComposeBaseMatrix(&base);
    HostMatrixAssign(&ViewMatrix, &base);
    HostMatrixDestroy(&base);
    g_viewMatrixUsed = true;

    // The player's calmer camera (Vantorel.ini): the head's sway on foot, the roll in vehicles and
    // animated views. At their defaults the camera is the head's.
    CalmHeadBob(ViewMatrix, player);
    if (IniSettings.horizonLock != 0.0f &&
        (ViewState.viewKind == InVehicle || ViewState.viewKind == Animated))
        LevelHorizon(ViewMatrix);

    // The user's offset, along the camera's own right, look and up axes.
    const float x = SettingsRecord.cameraOffset[0];
    const float y = SettingsRecord.cameraOffset[1];
    const float z = SettingsRecord.cameraOffset[2];
    for (int c = 0; c < 3; ++c) {
        float& p = ViewMatrix.position[c];
        p = ((ViewMatrix.right[c] * x + p) + ViewMatrix.forward[c] * y) + ViewMatrix.up[c] * z;
    }

    HostMatrix& hostMatrix = HostField<HostMatrix>(camera, kCameraMatrix);
    HostMatrixAssign(&hostMatrix, &ViewMatrix);
    for (float& r : hostMatrix.right)
        r = -r; // the host camera carries its right axis negated
    float* up = &HostField<float>(camera, kCameraUp);
    float* look = &HostField<float>(camera, kCameraLook);
    float* position = &HostField<float>(camera, kCameraPosition);
    for (int c = 0; c < 3; ++c) {
        up[c] = ViewMatrix.up[c];
        look[c] = ViewMatrix.forward[c];
        position[c] = ViewMatrix.position[c];
    }
    HostField<float>(render, kRenderNearPlane) = kNearPlane;

    // The field of view steps towards its target, last in the frame.
    UpdateFieldOfView();
}

void NeckPoseHandler() {
    if (ModeState.active && ViewState.viewKind == OnFoot) PoseNeck(&ViewMatrix);
}

void EnterView() {
    LookState.footPitch = 0.0f;
    StartFieldOfView();
}

void LeaveView() {
    ViewState.viewKind = None;
    ViewState.previousViewKind = None;
}

} // namespace vt
