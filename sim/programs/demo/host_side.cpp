#include "sim/programs/demo/host_side.h"

#include <cmath>

#include "kit/host_call.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/sites.h"
#include "sim/programs/demo/scene.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/field_of_view.h"
#include "sim/world/matrix.h"
#include "sim/world/models.h"
#include "sim/world/skeleton.h"
#include "sim/world/vehicle.h"

namespace demo {

HostActions Actions{0, 0, 0, 40};

namespace {

constexpr float kHostFov = 70.0f;  // the host's own field of view
constexpr float kHipHeight = 1.0f; // a character's origin is at its hips
constexpr Vec3 kPlayerStart{0.0f, 0.0f, kGroundZ + kHipHeight};
constexpr float kCarStartX = 6.0f, kCarStartY = 2.0f;
constexpr float kParkedX = 9.2f, kParkedY = 34.0f; // the second car, parked facing the other way

// The host's follow camera on foot: its zoom (1 the nearest .. 4 the farthest) sets how far behind
// the player's hips it stays, and it rises with the distance so that it keeps looking down at the
// head at the same angle. A new zoom is not a jump: the camera glides to its new distance.
constexpr float kFootBackPerZoom = 1.8f;         // metres behind per zoom step (zoom 2, the start: 3.6 m)
constexpr float kFootFocusHeight = 1.6f;         // the point it looks at, above the hips
constexpr float kFootRisePerMetre = 0.7f / 3.6f; // 2.3 m above the hips at 3.6 m
constexpr float kZoomGlideSeconds = 0.1f;        // time constant of the glide
float g_footBack = 0;                            // where the glide has got to

// The car body's place in a vehicle's frame (see CarBody), found once from the host's skeleton.
Vec3 g_bodyOffset{0, 0, 0};

// The rough stretch of the road: between these distances along it the car rolls from side to side,
// up to kRoughRoll either way, over bumps kRoughWave apart.
constexpr float kRoughFromY = 40.0f, kRoughToY = 140.0f;
constexpr float kRoughRoll = 15.0f * 0.017453292f;
constexpr float kRoughWave = 8.0f;

float RoadRoll(Vec3 at) {
    if (at.y < kRoughFromY || at.y > kRoughToY || at.x < 3.0f || at.x > 12.0f) return 0.0f;
    return kRoughRoll * std::sin(2.0f * 3.14159265f * (at.y - kRoughFromY) / kRoughWave);
}

// The car's frame with the road's roll: turned about its own forward axis.
Frame Rolled(const Frame& f, float roll) {
    Frame r = f;
    r.right = f.right * std::cos(roll) + f.up * std::sin(roll);
    r.up = f.up * std::cos(roll) - f.right * std::sin(roll);
    return r;
}

float FootBackForZoom(float zoom) {
    return kFootBackPerZoom * std::fmin(4.0f, std::fmax(1.0f, zoom));
}

void WriteVec(uint32_t address, Vec3 v) {
    sim::PutF32(address, v.x);
    sim::PutF32(address + 4, v.y);
    sim::PutF32(address + 8, v.z);
}

Vec3 Row(const float* v) {
    return {v[0], v[1], v[2]};
}

// Where the host's skeleton puts the driver's eye in the car's own coordinates: the player is
// seated once, the host animates him, and the camera point of his head (0.1 along the head's own
// X axis) is taken back into the car's frame.
Vec3 DriverEyeInCar() {
    const uint32_t me = sim::World.player;
    const sim::Matrix64 standing = sim::CharacterMatrix(me);
    sim::EnterVehicle(me, Car());
    sim::AnimateCharacter(me);
    const sim::Matrix64 head = sim::FrameWorld(sim::Bones.player.nodeFrames[2]);
    const Vec3 eye = Row(head.position) + Row(head.right) * 0.1f;
    sim::LeaveVehicle(me);
    sim::SetCharacterMatrix(me, standing);
    sim::AnimateCharacter(me);
    const Frame car = ReadMatrix(Car() + kObjectMatrix);
    const Vec3 d = eye - car.origin;
    return {Dot(d, car.right), Dot(d, car.forward), Dot(d, car.up)};
}

// The host moves the player and the car from the stick and the pedals; the host's character update
// keeps a seated driver in the seat.
void MoveThings() {
    if (sim::World.player == 0) return;
    const float dt = static_cast<float>(Actions.stepMs) / 1000.0f;
    if (PlayerInCar()) {
        const Frame car = ReadMatrix(Car() + kObjectMatrix);
        const float heading =
            std::atan2(-car.forward.x, car.forward.y) + Actions.driveTurn * 0.017453292f * dt;
        const Vec3 origin = car.origin + car.forward * (Actions.driveSpeed * dt);
        WriteMatrix(Car() + kObjectMatrix, Rolled(HeadingFrame(heading, origin), RoadRoll(origin)));
        // The value the re-centring's idle timer waits on: the car's speed here.
        sim::SetVehicleIdleValue(Car(), std::fabs(Actions.driveSpeed));
    } else if (Actions.walkSpeed != 0.0f) {
        Frame me = ReadMatrix(sim::World.player + kObjectMatrix);
        me.origin = me.origin + me.forward * (Actions.walkSpeed * dt);
        WriteMatrix(sim::World.player + kObjectMatrix, me);
    }
}

// The host's own camera: behind and above the player (or the car), looking past its head. The
// camera matrix carries the right axis negated, as the host keeps it.
void HostCamera() {
    // The host hands its field of view on at its first field-of-view site while it sets the camera up.
    vt::CallCdecl<float>(sim::Pieces.fov[0], kHostFov);
    if (sim::World.player == 0) return;
    const bool inCar = PlayerInCar();
    // The follow camera's distance keeps gliding towards the zoom's, whoever places the camera.
    if (!inCar) {
        const float glide =
            1.0f - std::exp(-static_cast<float>(Actions.stepMs) / 1000.0f / kZoomGlideSeconds);
        g_footBack += (FootBackForZoom(sim::CameraZoom()) - g_footBack) * glide;
    }
    // While first-person mode is on, the plug-in's jump at the camera skip site passes over the
    // host's placing of its camera: the camera keeps the pose the plug-in wrote last.
    if (sim::GetU8(sim::map::kCameraSkipSite) == 0xE9) return;
    const Frame target = inCar ? CarBody(Car()) : ReadMatrix(sim::World.player + kObjectMatrix);
    const float back = inCar ? 7.0f : g_footBack;
    const float high = inCar ? 2.4f : kFootFocusHeight + g_footBack * kFootRisePerMetre;
    const Vec3 focus = target.origin + Vec3{0, 0, inCar ? 0.6f : kFootFocusHeight};
    const Vec3 eye = target.origin - target.forward * back + Vec3{0, 0, high};
    const Vec3 forward = Normalised(focus - eye);
    const Vec3 right = Normalised(Cross(forward, {0, 0, 1}));
    const Vec3 up = Cross(right, forward);
    const uint32_t cam = sim::map::kCamera;
    WriteMatrix(cam + sim::cam::kMatrix, {-right, forward, up, eye});
    WriteVec(cam + sim::cam::kLookDirection, forward);
    WriteVec(cam + sim::cam::kPosition, eye);
    WriteVec(cam + sim::cam::kUp, up);
}

SIM_STAGE(Characters, -50, MoveThings);
SIM_STAGE(Camera, -50, HostCamera);

} // namespace

Frame ReadMatrix(uint32_t a) {
    auto v = [](uint32_t p) { return Vec3{sim::GetF32(p), sim::GetF32(p + 4), sim::GetF32(p + 8)}; };
    return {v(a), v(a + 16), v(a + 32), v(a + 48)};
}

void WriteMatrix(uint32_t a, const Frame& f) {
    WriteVec(a, f.right);
    WriteVec(a + 16, f.forward);
    WriteVec(a + 32, f.up);
    WriteVec(a + 48, f.origin);
}

void SetUpWorld() {
    Actions = {0, 0, 0, Actions.stepMs};
    g_footBack = FootBackForZoom(sim::CameraZoom());
    WriteMatrix(sim::World.player + kObjectMatrix, HeadingFrame(0.0f, kPlayerStart));
    sim::AnimateCharacter(sim::World.player);
    // Find where the body goes on the car's frame, then stand the cars with their wheels on the
    // ground.
    WriteMatrix(Car() + kObjectMatrix, HeadingFrame(0.0f, {kCarStartX, kCarStartY, 0.0f}));
    g_bodyOffset = DriverEyeInCar() - kDriverEye;
    const float z = kGroundZ + kCarGroundClearance - g_bodyOffset.z;
    WriteMatrix(Car() + kObjectMatrix, HeadingFrame(0.0f, {kCarStartX, kCarStartY, z}));
    sim::SetVehicleIdleValue(Car(), 0.0f);
    for (int i = 1; i < CarCount(); ++i) {
        const float y = kParkedY + 9.0f * static_cast<float>(i - 1);
        WriteMatrix(CarAt(i) + kObjectMatrix, HeadingFrame(3.14159265f, {kParkedX, y, z}));
    }
}

uint32_t Car() {
    return sim::Vehicles.vehicle[0];
}
int CarCount() {
    return sim::kVehicleCount;
}
uint32_t CarAt(int i) {
    return sim::Vehicles.vehicle[i];
}

Frame CarBody(uint32_t vehicle) {
    Frame f = ReadMatrix(vehicle + kObjectMatrix);
    f.origin = f.Apply(g_bodyOffset);
    return f;
}

bool PlayerInCar() {
    return sim::World.player != 0 && sim::GetU8(sim::World.player + sim::kCharacterInVehicle) != 0;
}

void EnterCar() {
    sim::EnterVehicle(sim::World.player, Car());
}

void LeaveCar() {
    const Frame body = CarBody(Car());
    sim::LeaveVehicle(sim::World.player);
    sim::SetVehicleIdleValue(Car(), 0.0f);
    // The player steps out on the driver's side, facing the way the car faces.
    Frame me = body;
    me.origin = body.Apply({-1.5f, -0.3f, 0.0f});
    me.origin.z = kGroundZ + kHipHeight;
    WriteMatrix(sim::World.player + kObjectMatrix, me);
}

float HostFieldOfView() {
    const sim::FovRoutineCalls seen = sim::FovRoutineSeen();
    return seen.count == 0 ? kHostFov : seen.lastReceived;
}

} // namespace demo
