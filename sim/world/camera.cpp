/*
 * Lays a zeroed camera with known start values into the simulated image and places a routine at
 * the host's camera-processing address. A scenario fills CameraNext; the next call of that routine
 * copies the values that are set into the camera's memory and empties the request. The accessors
 * read image memory directly, so they return whatever was written last, by this routine or by
 * other code.
 */
#include "sim/world/camera.h"

#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/routines.h"

namespace sim {

CameraWrites CameraNext;

namespace {

uint32_t g_renderCamera;

// The host's per-frame camera processing (thiscall on the camera): carries out the scenario's writes.
__attribute__((thiscall)) void CameraProcess(void* camera) {
    ++Routines.cameraProcess.count;
    Routines.cameraProcess.self = Addr(camera);
    const uint32_t c = Addr(camera);
    // Presence is tested, not value: a requested 0 is written, while an unset field leaves the
    // camera's bytes alone.
    if (CameraNext.zoom) PutF32(c + cam::kZoom, *CameraNext.zoom);
    if (CameraNext.vehicleZoomWord) PutU16(c + cam::kVehicleZoomWord, *CameraNext.vehicleZoomWord);
    if (CameraNext.mode) PutU16(c + cam::kMode, *CameraNext.mode);
    if (CameraNext.usable) PutU8(c + cam::kUsable, *CameraNext.usable);
    if (CameraNext.floatA) PutF32(c + cam::kFloatA, *CameraNext.floatA);
    if (CameraNext.floatB) PutF32(c + cam::kFloatB, *CameraNext.floatB);
    // Without this reset the same values would overwrite the camera again on every later call.
    CameraNext = {};
}

void LayCamera() {
    using namespace cam;
    // Drops a request left pending before the image was laid.
    CameraNext = {};
    const uint32_t c = map::kCamera;
    Claim(c, kSize, "host camera");
    for (uint32_t i = 0; i < kSize; ++i)
        PutU8(c + i, 0);
    // An identity matrix at the origin, looking along +Y.
    PutF32(c + kMatrix + 0, 1.0f);
    // Matrix rows are 16 bytes apart, so the diagonal lies at 0, 16 + 4 = 20 and 32 + 8 = 40.
    PutF32(c + kMatrix + 20, 1.0f);
    PutF32(c + kMatrix + 40, 1.0f);
    PutF32(c + kLookDirection + 4, 1.0f);
    PutF32(c + kUp + 8, 1.0f);
    PutU8(c + kUsable, 1);
    PutU16(c + kVehicleZoomWord - 2, kVehicleZoomLowWord);
    PutU16(c + kVehicleZoomWord, kStartVehicleZoomWord);
    PutU8(c + kVehicleZoomWord + 2, kVehicleZoomNextByte);
    PutF32(c + kZoom, kStartZoom);
    PutF32(c + kFloatA, kStartFloatA);
    PutF32(c + kFloatB, kStartFloatB);
    PutU16(c + kMode, kStartCameraMode);
    g_renderCamera = AllocData(kRenderCameraSize, 16);
    PutF32(g_renderCamera + kRenderNearPlane, kStartNearPlane);
    PutU32(c + kRenderCamera, g_renderCamera);

    Claim(map::kModeByte(), 1, "host mode byte");
    PutU8(map::kModeByte(), 0);
    PlaceRoutine(map::kCameraProcess(), reinterpret_cast<const void*>(&CameraProcess), "camera processing");
}

SIM_LAYER(8, LayCamera);

} // namespace

uint32_t CameraAddress() {
    return map::kCamera;
}
uint32_t RenderCameraAddress() {
    return g_renderCamera;
}
float CameraZoom() {
    return GetF32(map::kCamera + cam::kZoom);
}
uint16_t VehicleZoomWord() {
    return GetU16(map::kCamera + cam::kVehicleZoomWord);
}
uint16_t CameraMode() {
    return GetU16(map::kCamera + cam::kMode);
}
float CameraFloatA() {
    return GetF32(map::kCamera + cam::kFloatA);
}
float CameraFloatB() {
    return GetF32(map::kCamera + cam::kFloatB);
}

uint32_t ModeByteAddress() {
    return map::kModeByte();
}
void SetHostModeByte(uint8_t value) {
    PutU8(map::kModeByte(), value);
}

} // namespace sim
