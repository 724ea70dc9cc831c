/*
 * Lays the vehicles in host memory and keeps a seated character's world matrix tied to its
 * vehicle: entering places the character at once, and each later animation step calls
 * FollowVehicle again before copying that matrix into the model frame.
 */
#include "sim/world/vehicle.h"

#include "sim/host/image.h"
#include "sim/world/skeleton.h"

namespace sim {

VehicleList Vehicles;

namespace {

void LayVehicles() {
    for (int i = 0; i < kVehicleCount; ++i) {
        const uint32_t v = AllocData(kVehicleSize, 16);
        Vehicles.vehicle[i] = v;
        SetVehicleMatrix(v, Translation(30.0f + 10.0f * static_cast<float>(i), 40.0f, 0.5f));
        SetVehicleModel(v, static_cast<int16_t>(100 + i));
        SetVehicleIdleValue(v, 1.0f);
    }
}

SIM_LAYER(8, LayVehicles);

} // namespace

Matrix64 SeatInVehicle() {
    return Translation(-0.4f, 0.1f, 0.3f);
}

void SetVehicleMatrix(uint32_t vehicle, const Matrix64& m) {
    At<HostMatrixObject>(vehicle + kVehicleMatrix)->m = m;
}
Matrix64 VehicleMatrix(uint32_t vehicle) {
    return At<HostMatrixObject>(vehicle + kVehicleMatrix)->m;
}
void SetVehicleModel(uint32_t vehicle, int16_t model) {
    PutU16(vehicle + kVehicleModelIndex, static_cast<uint16_t>(model));
}
void SetVehicleIdleValue(uint32_t vehicle, float value) {
    PutF32(vehicle + kVehicleIdleValue, value);
}

void EnterVehicle(uint32_t character, uint32_t vehicle) {
    PutU32(character + kCharacterVehicle, vehicle);
    PutU8(character + kCharacterInVehicle, 1);
    FollowVehicle(character);
}

// Leaves the matrix untouched, so the character keeps the last seat position.
void LeaveVehicle(uint32_t character) {
    PutU8(character + kCharacterInVehicle, 0);
    PutU32(character + kCharacterVehicle, 0);
}

void FollowVehicle(uint32_t character) {
    if (GetU8(character + kCharacterInVehicle) == 0) return;
    const uint32_t vehicle = GetU32(character + kCharacterVehicle);
    // The seated flag can be set while the pointer is still 0; the character then keeps its own
    // matrix.
    if (vehicle == 0) return;
    // The seat is the right-hand factor, so its offset turns with the vehicle. Unrotated at (30,
    // 40, 0.5), it puts the character at (29.6, 40.1, 0.8).
    SetCharacterMatrix(character, Product(VehicleMatrix(vehicle), SeatInVehicle()));
}

} // namespace sim
