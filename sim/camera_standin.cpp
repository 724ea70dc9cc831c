// Stand-in for the host camera object until the mode controller's simulator work lays it: the
// camera at 0x6FACF8 with its matrix, look, position and up fields and a render camera at +1952.
#include "sim/host.h"
#include "sim/host_map.h"

namespace sim {

namespace {

constexpr uint32_t kCameraObjectSize = 0x800;
constexpr uint32_t kCameraRender = 1952;
constexpr uint32_t kRenderCameraSize = 0x100;

void LayCameraStandIn() {
    Claim(map::kCamera, kCameraObjectSize, "host camera");
    for (uint32_t i = 0; i < kCameraObjectSize; i += 4)
        PutU32(map::kCamera + i, 0);
    PutU32(map::kCamera + kCameraRender, AllocData(kRenderCameraSize, 16));
}

SIM_LAYER(8, LayCameraStandIn);

} // namespace

} // namespace sim
