// The parts of the host's characters the mode controller follows: the in-vehicle byte, the model
// index into HostModelInfoTable (0x83D408) with each model description's chain to the scaled value,
// and the body-part node table whose node 2 is the head node. The head node's frame has one
// attached object; its flags byte sits six bytes before the link the frame points to.
//
// The head node stands alone here: a node with a frame at +0x10, the frame with the attached-object
// list at +0x90 and room for a local matrix at +0x10. Nothing hangs from or below it yet.
//
// The host's head and scale methods (the character class table entries) record what they saw of the
// player's head flags and scaled value while they ran, and HostEntityTest answers true for every
// entity that is not null.
#pragma once

#include <cstdint>
#include <optional>

namespace sim {

// Character fields (byte offsets).
constexpr uint32_t kCharacterModelIndex = 0x5C; // i16
constexpr uint32_t kCharacterBodyParts = 0x1A4; // pointer array, node i at +4 * i
constexpr uint32_t kCharacterInVehicle = 0x314; // u8
constexpr uint32_t kNodeFrame = 0x10;           // node: pointer to its frame
constexpr uint32_t kNodeSize = 0x20;
constexpr uint32_t kFrameAttachedObjects = 0x90; // frame: link of the first attached object
constexpr uint32_t kFrameSize = 0xA0;
constexpr uint32_t kAttachedLink = 0x10; // the link's place inside the attached object
constexpr uint32_t kAttachedFlags = kAttachedLink - 6;
constexpr uint32_t kAttachedSize = 0x20;
// Model description -> +0x1C -> +0x40 -> f32 at +0x34.
constexpr uint32_t kModelLink1 = 0x1C;
constexpr uint32_t kModelLink2 = 0x40;
constexpr uint32_t kModelScaledValue = 0x34;
constexpr uint32_t kModelInfoEntries = 200;

constexpr int16_t kPlayerModelIndex = 0;
constexpr int16_t kOtherModelIndex = 7;
constexpr uint8_t kStartHeadFlags = 0x5A;
constexpr float kStartScaledValue = 1.0f;

// Where the pieces of one character's chains are.
struct Body {
    uint32_t headNode; // node 2
    uint32_t headFrame;
    uint32_t attachedObject; // the object whose link the frame points to
    uint32_t headFlags;      // address of its flags byte (link - 6)
    uint32_t modelDescription;
    uint32_t modelLink1, modelLink2;
    uint32_t scaledValue; // address of the f32
};
struct Bodies {
    Body player, other;
};
extern Bodies Models;

// What the host's head and scale methods saw of the player's values during their last call.
struct MethodSeen {
    int calls;
    uint32_t character;
    uint8_t playerHeadFlags;
    float playerScaledValue;
};
extern MethodSeen HeadMethodSeen, ScaleMethodSeen;

// A value the host's scale method writes into the player's scaled value in its call for the player,
// as a host that changes the value inside its own step does; none while empty (the laid image's).
extern std::optional<float> ScaleStepSets;

void SetPlayerInVehicle(bool inVehicle);

} // namespace sim
