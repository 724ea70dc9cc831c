/*
 * Finds the player's character through a host routine and a character's head frame through its
 * body parts, giving 0 where a link is absent.
 */
#include "kit/host_player.h"

#include "kit/host_address.h"
#include "kit/host_call.h"

namespace vt {

namespace {
constexpr HostAddress kHostPlayerCharacter{0x4A1150, 0x4A1240, 0};
}

uint32_t HostPlayerCharacter() {
    const uint32_t routine = kHostPlayerCharacter.Translate();
    if (routine == 0) return 0;
    return CallCdecl<uint32_t>(routine);
}

uint32_t HeadFrame(uint32_t character) {
    if (character == 0) return 0;
    // Body parts are 4-byte pointers; HostField itself checks nothing, hence the tests.
    const uint32_t node = HostField<uint32_t>(character, kCharacterBodyParts + 4 * kHeadNode);
    if (node == 0) return 0;
    return HostField<uint32_t>(node, kNodeFrame);
}

} // namespace vt
