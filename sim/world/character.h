// The host's characters: the player's character and one other, as host objects in the image's
// data room, laid out at the host's byte offsets. Each world module adds the fields it needs.
// The simulated world is this file's characters and the modules that add to them: camera,
// skeleton, vehicle, models, animation, weapons, input, field of view, projection, matrix.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint32_t kCharacterSize = 0x800;

constexpr uint32_t kCharacterModel = 0x4C; // pointer to the character's model instance (clump)
constexpr uint32_t kClumpSize = 0x100;

// A model instance keeps one animation data object, at the offset the host global
// HostClumpAnimOffset holds; the host sets it when it starts (kStartClumpAnimOffset). The object's
// first word is the link of the first association (null for an empty list), +0x10 the array of
// animation-frame records (skeleton.h).
constexpr uint32_t kStartClumpAnimOffset = 0x3C;
constexpr uint32_t kAnimDataAssociations = 0x00;
constexpr uint32_t kAnimDataRecords = 0x10;
constexpr uint32_t kAnimDataSize = 0x20;
// The instance's animation data object (0 while it has none).
uint32_t AnimData(uint32_t clump);
// Gives the instance a fresh animation data object with an empty list and no records; returns it.
uint32_t NewAnimData(uint32_t clump);
// A host that keeps the object at another offset (a multiple of 4 from 8 to the instance's last
// word): the characters' instances have their objects moved there, and the global holds the new
// offset for every instance made from now on.
void SetClumpAnimOffset(uint32_t offset);

struct Characters {
    uint32_t player;      // what HostPlayerCharacter returns (0 while the scenario has no player)
    uint32_t other;       // a second character the host processes every frame
    uint32_t playerClump; // model instances of the two, each at its character's +0x4C
    uint32_t otherClump;
};
extern Characters World;

// Makes HostPlayerCharacter return 0 (or the player again).
void SetPlayerPresent(bool present);

// The host may process one character inside another's step (a character it carries along, say):
// while `outer` runs through one of the three class table entries, the host's method calls the same
// entry, through the same host code, for `inner` before it goes on. Zero outer: no nesting.
struct NestedSteps {
    uint32_t outer;
    uint32_t inner;
};
extern NestedSteps Nesting;
// Run by each of the host's three character methods with the host code piece of its own entry.
void ProcessNestedCharacter(uint32_t character, uint32_t piece);

} // namespace sim
