/*
 * Lays the host's field-of-view cell and places FovRoutine at the host's address; each call
 * overwrites the cell and leaves its argument in Routines.fovRoutine for FovRoutineSeen, while
 * SetHostFov changes the cell without counting a call.
 */
#include "sim/world/field_of_view.h"

#include <cstring>

#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/routines.h"

namespace sim {

namespace {

constexpr Ed kFovDegrees = {0x5FBC6C, 0x5FBA54};
constexpr float kHostStartFov = 70.0f;

__attribute__((cdecl)) float FovRoutine(float degrees) {
    uint32_t bits;
    // The recorded arguments are words, so the float goes in as its bits: 70.0f is kept as
    // 0x428C0000, and FovRoutineSeen copies it back unchanged.
    std::memcpy(&bits, &degrees, 4);
    RoutineCall& c = Routines.fovRoutine;
    ++c.count;
    c.self = 0;
    c.args[0] = bits, c.args[1] = c.args[2] = c.args[3] = 0;
    PutF32(kFovDegrees(), degrees);
    return degrees * kFovRoutineFactor;
}

void LayFieldOfView() {
    Claim(kFovDegrees(), 4, "host field of view");
    PutF32(kFovDegrees(), kHostStartFov);
    PlaceRoutine(map::kFovRoutine(), reinterpret_cast<const void*>(&FovRoutine), "field of view");
}

SIM_LAYER(6, LayFieldOfView);

} // namespace

FovRoutineCalls FovRoutineSeen() {
    float received;
    std::memcpy(&received, &Routines.fovRoutine.args[0], 4);
    return FovRoutineCalls{Routines.fovRoutine.count, received};
}

uint32_t FovDegreesAddress() {
    return kFovDegrees();
}
float HostFov() {
    return GetF32(kFovDegrees());
}
void SetHostFov(float degrees) {
    PutF32(kFovDegrees(), degrees);
}

} // namespace sim
