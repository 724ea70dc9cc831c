// The host's camera object (HostCamera, 0x6FACF8 in both editions) with its render camera, the
// host's mode byte, and the host's per-frame camera processing.
//
// The host's camera code writes only what a scenario asks it to (CameraNext): the user zooming, a
// cut-scene taking the camera over. It never undoes the plug-in's writes by itself, so what a test
// reads after a frame is what the plug-in left there.
#pragma once

#include <cstdint>
#include <optional>

namespace sim {

// HostCamera fields (byte offsets).
namespace cam {
constexpr uint32_t kMatrix = 4;             // the host's 72-byte matrix; forward row at +20
constexpr uint32_t kUsable = 0x5E;          // u8
constexpr uint32_t kVehicleZoomWord = 0xDA; // u16; the bytes around it are other fields
constexpr uint32_t kZoom = 0x160;           // f32
constexpr uint32_t kFloatA = 0x19C;         // f32
constexpr uint32_t kFloatB = 0x1A0;         // f32
constexpr uint32_t kMode = 0x1B0;           // u16
constexpr uint32_t kLookDirection = 740;    // 3 x f32
constexpr uint32_t kPosition = 752;         // 3 x f32
constexpr uint32_t kUp = 776;               // 3 x f32
constexpr uint32_t kRenderCamera = 1952;    // pointer to the render camera
constexpr uint32_t kSize = 1956;
constexpr uint32_t kRenderNearPlane = 128; // render camera: f32
constexpr uint32_t kRenderCameraSize = 0x100;
} // namespace cam

// The values the camera has when the image is laid.
constexpr float kStartZoom = 2.0f;
constexpr uint16_t kStartVehicleZoomWord = 0x40A0;
constexpr uint16_t kStartCameraMode = 4; // the host's ordinary follow camera
constexpr float kStartFloatA = 0.75f;
constexpr float kStartFloatB = 1.25f;
constexpr float kStartNearPlane = 0.9f;
// The fields next to the vehicle zoom word, laid with values of their own so that a write wider than
// 16 bits shows.
constexpr uint16_t kVehicleZoomLowWord = 0x1357; // +0xD8
constexpr uint8_t kVehicleZoomNextByte = 0x9B;   // +0xDC

// What the host's camera code writes into the camera at the next camera processing, once.
struct CameraWrites {
    std::optional<float> zoom = {};
    std::optional<uint16_t> vehicleZoomWord = {};
    std::optional<uint16_t> mode = {};
    std::optional<uint8_t> usable = {};
    std::optional<float> floatA = {};
    std::optional<float> floatB = {};
};
extern CameraWrites CameraNext;

uint32_t CameraAddress();
uint32_t RenderCameraAddress();
float CameraZoom();
uint16_t VehicleZoomWord();
uint16_t CameraMode();
float CameraFloatA();
float CameraFloatB();

// HostModeByte (u8, 0 at start).
uint32_t ModeByteAddress();
void SetHostModeByte(uint8_t value);

} // namespace sim
