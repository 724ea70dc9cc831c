// The host's model descriptions: one pointer per model index in the model info table.
#pragma once

#include <cstdint>

#include "kit/host_address.h"
#include "kit/host_call.h"

namespace vt {

// Model description pointers by model index (4 bytes each).
extern HostEntry kHostModelInfoTable;

// Model index 1 is a character model, whose skeleton the custom animations are bound to.
constexpr uint32_t kSkeletonModelIndex = 1;

// The f32 a character's model is scaled by: its description -> +0x1C -> +0x40 -> +0x34.
constexpr uint32_t kModelScaleLink1 = 0x1C;
constexpr uint32_t kModelScaleLink2 = 0x40;
constexpr uint32_t kModelScaleValue = 0x34;

// The description of model `index`; 0 where the host has none.
inline uint32_t ModelDescription(uint32_t index) {
    const uint32_t table = kHostModelInfoTable.Address();
    return table == 0 ? 0 : HostField<uint32_t>(table, 4 * index);
}

} // namespace vt
