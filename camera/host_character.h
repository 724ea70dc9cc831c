// The player's character, its model and its vehicle as the camera reaches them: byte offsets of the
// host objects and the way from the character to the frames of its skeleton.
#pragma once

#include <cstdint>

#include "camera/host_routines.h"
#include "kit/host_call.h"
#include "kit/host_camera.h"
#include "kit/host_globals.h"

namespace vt::host {

// Character.
constexpr uint32_t kCharacterMatrix = 4;      // HostMatrix: the character's world matrix
constexpr uint32_t kCharacterModel = 76;      // pointer: the model, 0 for none
constexpr uint32_t kCharacterNodes = 420;     // pointer[]: body-part node table
constexpr uint32_t kCharacterStatus = 548;    // i32: status code
constexpr uint32_t kCharacterHeadingA = 732;  // f32 radians
constexpr uint32_t kCharacterHeadingB = 736;  // f32 radians
constexpr uint32_t kCharacterVehicle = 784;   // pointer: the vehicle the character sits in
constexpr uint32_t kCharacterInVehicle = 788; // u8: nonzero while in a vehicle
// Body-part node, frame, animation data.
constexpr uint32_t kNodeFrame = 16;        // pointer: the node's frame
constexpr uint32_t kFrameParent = 4;       // pointer: the frame this frame hangs from
constexpr uint32_t kFrameLocalMatrix = 16; // 64 bytes: the frame's local matrix
constexpr uint32_t kAnimDataRecords = 16;  // pointer: array of animation-frame records
constexpr uint32_t kAnimRecordSize = 20;
constexpr uint32_t kAnimRecordFrame = 16; // pointer: the record's frame
// Vehicle.
constexpr uint32_t kVehicleMatrix = 4;      // HostMatrix: the vehicle's world matrix
constexpr uint32_t kVehicleModelIndex = 92; // i16
constexpr uint32_t kVehicleIdleValue = 264; // f32: while 0 the re-centring timer does not run
// Pad.
constexpr uint32_t kPadControlsDisabled = 223; // u8
// Camera.
constexpr uint32_t kCameraMatrix = 4;      // HostMatrix; the right row is kept negated
constexpr uint32_t kCameraLook = 740;      // 3 x f32
constexpr uint32_t kCameraPosition = 752;  // 3 x f32
constexpr uint32_t kCameraUp = 776;        // 3 x f32
constexpr uint32_t kCameraRender = 1952;   // pointer: render camera
constexpr uint32_t kRenderNearPlane = 128; // f32
// Mouse state.
constexpr uint32_t kMouseDx = 8;  // f32
constexpr uint32_t kMouseDy = 12; // f32

} // namespace vt::host

namespace vt {

inline uint32_t CharacterModel(uint32_t character) {
    return HostField<uint32_t>(character, host::kCharacterModel);
}

// The frame of body-part node i.
inline uint32_t NodeFrame(uint32_t character, int i) {
    const uint32_t node =
        HostField<uint32_t>(character, host::kCharacterNodes + 4 * static_cast<uint32_t>(i));
    return HostField<uint32_t>(node, host::kNodeFrame);
}

// The frame of animation-frame record i of a model.
inline uint32_t RecordFrame(uint32_t model, int i) {
    const int32_t offset = *reinterpret_cast<const int32_t*>(host::kClumpAnimOffset.Translate());
    const uint32_t animData = HostField<uint32_t>(model, static_cast<uint32_t>(offset));
    const uint32_t records = HostField<uint32_t>(animData, host::kAnimDataRecords);
    return HostField<uint32_t>(records,
                               host::kAnimRecordSize * static_cast<uint32_t>(i) + host::kAnimRecordFrame);
}

inline FrameMatrix* LocalMatrix(uint32_t frame) {
    return &HostField<FrameMatrix>(frame, host::kFrameLocalMatrix);
}

inline uint32_t PlayerPad() {
    return HostGetPad(0);
}
inline bool ControlsDisabled(uint32_t pad) {
    return HostField<uint8_t>(pad, host::kPadControlsDisabled) != 0;
}
inline float MouseDx() {
    return HostField<float>(kHostMouseState.Translate(), host::kMouseDx);
}
inline float MouseDy() {
    return HostField<float>(kHostMouseState.Translate(), host::kMouseDy);
}

} // namespace vt
