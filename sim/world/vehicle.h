// The host's vehicles: objects with a world matrix, a model index and the value that holds the
// camera's idle timer, and the character's seat in one of them.
#pragma once

#include <cstdint>

#include "sim/world/matrix.h"
#include "sim/world/models.h"

namespace sim {

constexpr uint32_t kVehicleSize = 0x200;
constexpr uint32_t kVehicleMatrix = 4;      // host matrix object: the vehicle's world matrix
constexpr uint32_t kVehicleModelIndex = 92; // i16
constexpr uint32_t kVehicleIdleValue = 264; // f32
constexpr uint32_t kCharacterVehicle = 784; // pointer: the vehicle the character sits in

constexpr int kVehicleCount = 2;
struct VehicleList {
    uint32_t vehicle[kVehicleCount];
};
extern VehicleList Vehicles;

// Where the character sits in the vehicle's frame.
Matrix64 SeatInVehicle();

void SetVehicleMatrix(uint32_t vehicle, const Matrix64& m);
Matrix64 VehicleMatrix(uint32_t vehicle);
void SetVehicleModel(uint32_t vehicle, int16_t model);
void SetVehicleIdleValue(uint32_t vehicle, float value);

// Seats the character in the vehicle (its world matrix follows the vehicle from then on), or takes
// it out where it sits.
void EnterVehicle(uint32_t character, uint32_t vehicle);
void LeaveVehicle(uint32_t character);

// Part of the host's character update: a seated character takes the vehicle's world matrix composed
// with its seat.
void FollowVehicle(uint32_t character);

} // namespace sim
