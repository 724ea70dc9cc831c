/*
 * Allocates two characters and their clumps, links each pair and enters both characters in the
 * frame list. The placed player lookup returns World.player, which SetPlayerPresent switches
 * between 0 and the saved address.
 */
#include "sim/world/character.h"

#include "kit/host_call.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"

namespace sim {

Characters World;
NestedSteps Nesting;

namespace {

uint32_t g_player;
constexpr Ed kClumpAnimOffset = {0x8F1B84, 0x8F1C38};

__attribute__((cdecl)) uint32_t PlayerCharacter() {
    return World.player;
}

bool g_inNestedStep = false;

void LayCharacters() {
    Nesting = {};
    g_inNestedStep = false;
    g_player = AllocData(kCharacterSize, 16);
    World.player = g_player;
    World.other = AllocData(kCharacterSize, 16);
    World.playerClump = AllocData(kClumpSize, 16);
    World.otherClump = AllocData(kClumpSize, 16);
    PutU32(World.player + kCharacterModel, World.playerClump);
    PutU32(World.other + kCharacterModel, World.otherClump);
    Claim(kClumpAnimOffset(), 4, "clump animation offset");
    PutU32(kClumpAnimOffset(), kClumpAnimOffsetValue);
    Frames.characters[0] = World.player;
    Frames.characters[1] = World.other;
    Frames.characterCount = 2;
    PlaceRoutine(map::kPlayerCharacter(), reinterpret_cast<const void*>(&PlayerCharacter),
                 "player character");
}

SIM_LAYER(8, LayCharacters);

} // namespace

void SetPlayerPresent(bool present) {
    // Only the lookup result changes; Frames.characters[0] keeps the address it was laid with.
    World.player = present ? g_player : 0;
}

void ProcessNestedCharacter(uint32_t character, uint32_t piece) {
    // An outer of 0 turns nesting off. The flag makes a call that comes back here during the piece
    // return at once; otherwise inner equal to outer could recurse endlessly.
    if (Nesting.outer == 0 || character != Nesting.outer || g_inNestedStep) return;
    g_inNestedStep = true;
    vt::CallCdecl<void>(piece, Nesting.inner);
    g_inNestedStep = false;
}

} // namespace sim
