/*
 * Defines the player and entity entries and follows a character's head node to its frame.
 */
#include "kit/host_player.h"

namespace vt {

VT_HOST_TABLE HostEntry kHostPlayerCharacter{At(0x4A1150, 0x4A1240)};
VT_HOST_TABLE HostEntry kHostEntityTest{Fixed(0x474CC0)};

uint32_t HeadFrame(uint32_t character) {
    if (character == 0) return 0;
    // The head is node 2, so its pointer is at 0x1A4 + 8 = 0x1AC.
    const uint32_t node = HostField<uint32_t>(character, kCharacterBodyParts + 4 * kHeadNode);
    if (node == 0) return 0;
    return HostField<uint32_t>(node, kNodeFrame);
}

} // namespace vt
