// The host's characters: the player's character and one other, as host objects in the image's
// data room, laid out at the host's byte offsets. Each world module adds the fields it needs.
#pragma once

#include <cstdint>

namespace sim {

constexpr uint32_t kCharacterSize = 0x800;

struct Characters {
    uint32_t player;   // what HostPlayerCharacter returns (0 while the scenario has no player)
    uint32_t other;    // a second character the host processes every frame
};
extern Characters World;

// Makes HostPlayerCharacter return 0 (or the player again).
void SetPlayerPresent(bool present);

} // namespace sim
