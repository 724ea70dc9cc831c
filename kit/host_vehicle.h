// The host's vehicles: the fields of the vehicle a character sits in (kCharacterVehicle).
#pragma once

#include <cstdint>

namespace vt {

constexpr uint32_t kVehicleMatrix = 0x4;      // HostMatrix: the vehicle's world matrix
constexpr uint32_t kVehicleModelIndex = 0x5C; // i16: the vehicle's model id
constexpr uint32_t kVehicleIdleValue = 0x108; // f32: while 0 the look's re-centring timer does not run

} // namespace vt
