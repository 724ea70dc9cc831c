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
// The clump keeps its association data at +0x3C and its animation-frame data at the offset the
// host global HostClumpAnimOffset holds (kClumpAnimOffsetValue).
constexpr uint32_t kClumpAssociations = 0x3C;
constexpr uint32_t kClumpAnimOffsetValue = 0x40;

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
