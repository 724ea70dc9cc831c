// What the host does in the demo that a player's hands cause: walking, getting into and out of the
// car and driving it, and the host's own third-person camera (the view before first-person mode is
// on). All of it acts on host objects at the host's offsets, as the game would.
#pragma once

#include <cstdint>

#include "sim/demo/math3d.h"

namespace demo {

// Host offsets the demo's host behaviour uses (the camera's are in sim/camera_object.h).
constexpr uint32_t kObjectMatrix = 4;         // HostMatrix of a character or vehicle
constexpr uint32_t kCharacterVehicle = 0x310; // the vehicle the character sits in
constexpr uint32_t kVehicleModelIndex = 0x5C; // i16
constexpr uint32_t kVehicleMoving = 264;      // f32; the demo's host keeps the speed there
constexpr int16_t kCarModel = 101;

// What the player's hands ask of the host this frame.
struct HostActions {
    float walkSpeed;  // metres per second along the character's heading
    float driveSpeed; // metres per second along the car's heading
    float driveTurn;  // degrees per second, positive turns left
    uint32_t stepMs;  // host milliseconds per frame
};
extern HostActions Actions;

// Lays the demo's part of the host world on the laid image: the car and the player's start.
void SetUpWorld();

uint32_t Car();
bool PlayerInCar();
void EnterCar();
void LeaveCar();

// A host matrix (rows right, forward, up, position, 16 bytes apart) read or written in place.
Frame ReadMatrix(uint32_t address);
void WriteMatrix(uint32_t address, const Frame& f);

// The field of view the host's field-of-view routine last received, in degrees (70 until then).
float HostFieldOfView();

} // namespace demo
