// The host's characters as it keeps them (the player's is the one the plug-in follows) and their
// body-part nodes.
#pragma once

#include <cstdint>

#include "kit/host_address.h"
#include "kit/host_call.h"

namespace vt {

// cdecl () -> the player's character, 0 while the host has none.
extern HostEntry kHostPlayerCharacter;
// thiscall (entity) -> bool: the host's entity test.
extern HostEntry kHostEntityTest;

// The object the host's HostPlayerCharacter routine returns; 0 while the host has none.
[[nodiscard]] inline uint32_t HostPlayerCharacter() {
    const uint32_t routine = kHostPlayerCharacter.Address();
    return routine == 0 ? 0 : CallCdecl<uint32_t>(routine);
}

// Character fields (byte offsets).
constexpr uint32_t kCharacterMatrix = 0x4;       // HostMatrix: the character's world matrix
constexpr uint32_t kCharacterModel = 0x4C;       // pointer: the model instance, 0 for none
constexpr uint32_t kCharacterModelIndex = 0x5C;  // i16: index into HostModelInfoTable
constexpr uint32_t kCharacterBodyParts = 0x1A4;  // pointer array: body-part node i at +4 * i
constexpr uint32_t kCharacterState = 0x1D4;      // i32: what the character is doing
constexpr uint32_t kCharacterStatus = 0x224;     // i32: status code
constexpr uint32_t kCharacterHeadingA = 0x2DC;   // f32 radians
constexpr uint32_t kCharacterHeadingB = 0x2E0;   // f32 radians
constexpr uint32_t kCharacterVehicle = 0x310;    // pointer: the vehicle the character sits in
constexpr uint32_t kCharacterInVehicle = 0x314;  // u8: nonzero while sitting in a vehicle
constexpr uint32_t kCharacterWeapons = 0x35C;    // weapon records, one per slot
constexpr uint32_t kWeaponRecordSize = 24;       //   each this long, its first i32 the weapon type
constexpr uint32_t kCharacterWeaponSlot = 0x554; // i8: the slot of the weapon in hand

// Body-part nodes.
constexpr int kNeckParentNode = 1;    // the node the neck hangs from (the reference of its pose)
constexpr int kHeadNode = 2;          // the node the camera is anchored to
constexpr uint32_t kNodeFrame = 0x10; // node: pointer to its frame

inline uint32_t CharacterModel(uint32_t character) {
    return HostField<uint32_t>(character, kCharacterModel);
}

// The frame of body-part node i.
inline uint32_t NodeFrame(uint32_t character, int i) {
    const uint32_t node = HostField<uint32_t>(character, kCharacterBodyParts + 4 * static_cast<uint32_t>(i));
    return HostField<uint32_t>(node, kNodeFrame);
}

// The head node's frame of a character, 0 when the character, the node or the frame is missing.
[[nodiscard]] uint32_t HeadFrame(uint32_t character);

} // namespace vt
