#include "sim/demo/host_side.h"

#include <cmath>
#include <cstring>
#include <cstdlib>

#include "core/host_call.h"
#include "sim/camera_object.h"
#include "sim/character.h"
#include "sim/frame.h"
#include "sim/host.h"
#include "sim/host_map.h"
#include "sim/models.h"
#include "sim/routines.h"
#include "sim/sites.h"
#include "sim/demo/scene.h"

namespace demo {

HostActions Actions{0, 0, 0, 40};

namespace {

constexpr float kHostFov = 70.0f; // the host's own field of view
constexpr uint32_t kVehicleSize = 0x600;
constexpr Vec3 kPlayerStart{0.0f, 0.0f, kGroundZ}; // a character stands on its origin
constexpr Vec3 kCarStart{6.0f, 2.0f, 0.55f};

uint32_t g_car;

void WriteVec(uint32_t address, Vec3 v) {
    sim::PutF32(address, v.x);
    sim::PutF32(address + 4, v.y);
    sim::PutF32(address + 8, v.z);
}

// Keeps the driver in the seat while the car moves: the character takes the car's heading and
// stands at the seat.
void SeatDriver() {
    const Frame car = ReadMatrix(Car() + kObjectMatrix);
    Frame seated = car;
    seated.origin = car.Apply(kDriverSeat + Vec3{0, 0, -0.55f});
    WriteMatrix(sim::World.player + kObjectMatrix, seated);
}

// The host moves the player and the car from the stick and the pedals.
void MoveThings() {
    if (sim::World.player == 0) return;
    const float dt = static_cast<float>(Actions.stepMs) / 1000.0f;
    if (PlayerInCar()) {
        Frame car = ReadMatrix(Car() + kObjectMatrix);
        const float heading =
            std::atan2(-car.forward.x, car.forward.y) + Actions.driveTurn * 0.017453292f * dt;
        const Vec3 origin = car.origin + car.forward * (Actions.driveSpeed * dt);
        WriteMatrix(Car() + kObjectMatrix, HeadingFrame(heading, origin));
        sim::PutF32(Car() + kVehicleMoving, std::fabs(Actions.driveSpeed));
        SeatDriver();
    } else if (Actions.walkSpeed != 0.0f) {
        Frame me = ReadMatrix(sim::World.player + kObjectMatrix);
        me.origin = me.origin + me.forward * (Actions.walkSpeed * dt);
        WriteMatrix(sim::World.player + kObjectMatrix, me);
    }
}

// The host's own camera: behind and above the player (or the car), looking past its head. The
// camera matrix carries the right axis negated, as the host keeps it.
void HostCamera() {
    if (sim::World.player == 0) return;
    Frame target = ReadMatrix((PlayerInCar() ? Car() : sim::World.player) + kObjectMatrix);
    const float back = PlayerInCar() ? 7.0f : 3.6f, high = PlayerInCar() ? 2.4f : 2.3f;
    const Vec3 focus = target.origin + Vec3{0, 0, PlayerInCar() ? 0.6f : 1.6f};
    const Vec3 eye = target.origin - target.forward * back + Vec3{0, 0, high};
    const Vec3 forward = Normalised(focus - eye);
    const Vec3 right = Normalised(Cross(forward, {0, 0, 1}));
    Vec3 up = Cross(right, forward);
    Vec3 eyeAt = eye, fwd = forward, rgt = right;
    if (std::getenv("DEMO_FAKE_FP")) {
        eyeAt = PlayerInCar() ? target.Apply(kDriverSeat + Vec3{0, 0.05f, 0.55f})
                              : target.origin + Vec3{0, 0, 1.65f};
        fwd = target.forward, rgt = target.right, up = target.up;
        if (std::getenv("DEMO_FAKE_TURN")) {
            fwd = -target.right;
            rgt = target.forward;
        }
    }
    const Vec3 eye2 = eyeAt, forward2 = fwd, right2 = rgt;
    const uint32_t cam = sim::map::kCamera;
    WriteMatrix(cam + sim::cam::kMatrix, {-right2, forward2, up, eye2});
    WriteVec(cam + sim::cam::kLookDirection, forward2);
    WriteVec(cam + sim::cam::kPosition, eye2);
    WriteVec(cam + sim::cam::kUp, up);
    // The host hands its field of view on at its first field-of-view site while it sets the camera up.
    vt::CallCdecl<float>(sim::Pieces.fov[0], kHostFov);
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
    g_car = sim::AllocData(kVehicleSize, 16);
    WriteMatrix(g_car + kObjectMatrix, HeadingFrame(0.0f, kCarStart));
    sim::PutU16(g_car + kVehicleModelIndex, static_cast<uint16_t>(kCarModel));
    sim::PutF32(g_car + kVehicleMoving, 0.0f);
    WriteMatrix(sim::World.player + kObjectMatrix, HeadingFrame(0.0f, kPlayerStart));
    Actions = {0, 0, 0, Actions.stepMs};
}

uint32_t Car() {
    return g_car;
}

bool PlayerInCar() {
    return sim::World.player != 0 && sim::GetU8(sim::World.player + sim::kCharacterInVehicle) != 0;
}

void EnterCar() {
    sim::PutU32(sim::World.player + kCharacterVehicle, Car());
    sim::SetPlayerInVehicle(true);
    SeatDriver();
}

void LeaveCar() {
    const Frame car = ReadMatrix(Car() + kObjectMatrix);
    sim::SetPlayerInVehicle(false);
    sim::PutU32(sim::World.player + kCharacterVehicle, 0);
    sim::PutF32(Car() + kVehicleMoving, 0.0f);
    // The player steps out on the driver's side, facing the way the car faces.
    Frame me = car;
    me.origin = car.Apply({-1.6f, -0.3f, 0.0f});
    me.origin.z = kPlayerStart.z;
    WriteMatrix(sim::World.player + kObjectMatrix, me);
}

float HostFieldOfView() {
    if (sim::Routines.fovRoutine.count == 0) return kHostFov;
    float f;
    std::memcpy(&f, &sim::Routines.fovRoutine.args[0], 4);
    return f;
}

} // namespace demo
