// The player's character as the host keeps it, and the links the plug-in follows from it.
#pragma once

#include <cstdint>

namespace vt {

// The object the host's HostPlayerCharacter routine returns; 0 while the host has none.
[[nodiscard]] uint32_t HostPlayerCharacter();

// Character fields (byte offsets).
constexpr uint32_t kCharacterModel = 0x4C;       // pointer: the model instance
constexpr uint32_t kCharacterModelIndex = 0x5C;  // i16: index into HostModelInfoTable
constexpr uint32_t kCharacterBodyParts = 0x1A4;  // pointer array: the body-part nodes
constexpr uint32_t kCharacterInVehicle = 0x314;  // u8: nonzero while sitting in a vehicle
constexpr uint32_t kCharacterWeaponSlot = 0x554; // i8: the slot of the weapon in hand
constexpr int kHeadNode = 2;                     // the node the camera is anchored to
constexpr uint32_t kNodeFrame = 0x10;            // node: pointer to its frame

// The head node's frame of a character, 0 when the character, the node or the frame is missing.
[[nodiscard]] uint32_t HeadFrame(uint32_t character);

} // namespace vt
