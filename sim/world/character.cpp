/*
 * Lays two characters with their model instances in the image's data room and lets a scenario
 * change what the host sees of them. A character points to its instance, and the instance points
 * to its animation data at the offset held in a host global, so that global must be set before an
 * instance gets its data. The host's player routine reads World at each call, so a change there
 * shows at once.
 */
#include "sim/world/character.h"

#include <cstdlib>
#include <initializer_list>

#include "kit/host_call.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"

namespace sim {

Characters World;
NestedSteps Nesting;

namespace {

// Keeps the player's address while World.player is 0, so that SetPlayerPresent can bring the same
// object back.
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
    // Has to come before NewAnimData, which reads this global to find where in the instance the
    // pointer goes.
    PutU32(kClumpAnimOffset(), kStartClumpAnimOffset);
    NewAnimData(World.playerClump);
    NewAnimData(World.otherClump);
    Frames.characters[0] = World.player;
    Frames.characters[1] = World.other;
    Frames.characterCount = 2;
    PlaceRoutine(map::kPlayerCharacter(), reinterpret_cast<const void*>(&PlayerCharacter),
                 "player character");
}

SIM_LAYER(8, LayCharacters);

} // namespace

uint32_t AnimData(uint32_t clump) {
    return GetU32(clump + GetU32(kClumpAnimOffset()));
}

uint32_t NewAnimData(uint32_t clump) {
    const uint32_t data = AllocData(kAnimDataSize, 16);
    PutU32(clump + GetU32(kClumpAnimOffset()), data);
    return data;
}

void SetClumpAnimOffset(uint32_t offset) {
    const uint32_t old = GetU32(kClumpAnimOffset());
    // The instance's own fields before the object (the simulator's, animation.cpp) stay clear of it.
    if (offset < 8 || offset > kClumpSize - 4 || offset % 4 != 0) std::abort();
    // The pointer is read before its old slot is cleared and written last, so passing the current
    // offset again leaves it in place.
    for (uint32_t clump : {World.playerClump, World.otherClump}) {
        const uint32_t data = GetU32(clump + old);
        PutU32(clump + old, 0);
        PutU32(clump + offset, data);
    }
    PutU32(kClumpAnimOffset(), offset);
}

void SetPlayerPresent(bool present) {
    World.player = present ? g_player : 0;
}

void ProcessNestedCharacter(uint32_t character, uint32_t piece) {
    // The flag keeps nesting one level deep: if the piece comes back here with inner equal to
    // outer, it would otherwise recurse without end.
    if (Nesting.outer == 0 || character != Nesting.outer || g_inNestedStep) return;
    g_inNestedStep = true;
    vt::CallCdecl<void>(piece, Nesting.inner);
    g_inNestedStep = false;
}

} // namespace sim
