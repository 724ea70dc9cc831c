// What the host does in the demo that a player's hands cause: walking, getting into and out of the
// car and driving it, and the host's own third-person camera (the view before first-person mode is
// on), whose distance behind the player follows the camera's zoom. All of it acts on host objects at
// the host's offsets, as the game would.
#pragma once

#include <cstdint>

#include "sim/programs/demo/math3d.h"

namespace demo {

constexpr uint32_t kObjectMatrix = 4; // a character's or vehicle's world matrix (host matrix object)

// What the player's hands ask of the host this frame.
struct HostActions {
    float walkSpeed;  // metres per second along the character's heading
    float driveSpeed; // metres per second along the car's heading
    float driveTurn;  // degrees per second, positive turns left
    uint32_t stepMs;  // host milliseconds per frame
};
extern HostActions Actions;

// Lays the demo's part of the host world on the laid image: where the player and the cars stand.
void SetUpWorld();

// The car the player drives (the host's first vehicle) and the host's vehicles.
uint32_t Car();
int CarCount();
uint32_t CarAt(int i);
// Where a car's body is drawn: its world matrix moved so that the driver's eye, as the host's
// skeleton puts it in the seat, meets the eye point of the car drawing (scene.h).
Frame CarBody(uint32_t vehicle);

bool PlayerInCar();
void EnterCar();
void LeaveCar();

// A host matrix (rows right, forward, up, position, 16 bytes apart) read or written in place.
Frame ReadMatrix(uint32_t address);
void WriteMatrix(uint32_t address, const Frame& f);

// The field of view the host's field-of-view routine last received, in degrees (70 until then).
float HostFieldOfView();

} // namespace demo
