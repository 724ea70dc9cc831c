/*
 * Builds, for the player and the other character, the pointer chains that lead from a character to
 * its head flags and to its scaled value, and places the head, scale and entity-test routines that
 * work beside them. The layer runs once the characters exist, because both chains hang on their
 * blocks. Each head or scale call passes its character to ProcessNestedCharacter first and then
 * records the player's values, so the record shows them as they stand at the end of the call.
 */
#include "sim/world/models.h"

#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/routines.h"
#include "sim/host/sites.h"
#include "sim/world/character.h"
#include "sim/world/vehicle.h"

namespace sim {

Bodies Models;
MethodSeen HeadMethodSeen, ScaleMethodSeen;
std::optional<float> ScaleStepSets;

namespace {

uint32_t g_player; // the player's character, also while HostPlayerCharacter returns none

// The player's values as the host sees them (the player's chain as laid, whatever the scenario did
// to the links since).
void Look(MethodSeen& seen, void* character) {
    ++seen.calls;
    // The character may be someone else while the two values below are still the player's, so
    // check it before tying them to a call.
    seen.character = Addr(character);
    seen.playerHeadFlags = GetU8(Models.player.headFlags);
    seen.playerScaledValue = GetF32(Models.player.scaledValue);
}

__attribute__((thiscall)) void CharacterHead(void* character) {
    ++Routines.characterHead.count;
    Routines.characterHead.self = Addr(character);
    ProcessNestedCharacter(Addr(character), Pieces.characterHead);
    Look(HeadMethodSeen, character);
}

__attribute__((thiscall)) void CharacterScale(void* character) {
    ++Routines.characterScale.count;
    Routines.characterScale.self = Addr(character);
    ProcessNestedCharacter(Addr(character), Pieces.characterScale);
    // Written before Look, so the record of this call already holds the new value.
    if (ScaleStepSets && Addr(character) == g_player) PutF32(Models.player.scaledValue, *ScaleStepSets);
    Look(ScaleMethodSeen, character);
}

__attribute__((thiscall)) bool EntityTest(void* entity) {
    ++Routines.entityTest.count;
    Routines.entityTest.self = Addr(entity);
    return entity != nullptr;
}

// The index must lie within the table: -1 would wrap to the word before it. Two characters given
// the same index would share one entry, and the later call would win.
Body LayBody(uint32_t character, int16_t modelIndex) {
    Body b{};
    b.headNode = AllocData(kNodeSize, 16);
    b.headFrame = AllocData(kFrameSize, 16);
    b.attachedObject = AllocData(kAttachedSize, 16);
    b.headFlags = b.attachedObject + kAttachedFlags;
    PutU32(character + kCharacterBodyParts + 4 * 2, b.headNode);
    PutU32(b.headNode + kNodeFrame, b.headFrame);
    // The frame points at the link inside the object, not at its start: link +0x10, flags byte
    // +0x0A.
    PutU32(b.headFrame + kFrameAttachedObjects, b.attachedObject + kAttachedLink);
    PutU8(b.headFlags, kStartHeadFlags);

    b.modelDescription = AllocData(0x40, 16);
    b.modelLink1 = AllocData(0x50, 16);
    b.modelLink2 = AllocData(0x40, 16);
    b.scaledValue = b.modelLink2 + kModelScaledValue;
    PutU32(b.modelDescription + kModelLink1, b.modelLink1);
    PutU32(b.modelLink1 + kModelLink2, b.modelLink2);
    PutF32(b.scaledValue, kStartScaledValue);
    PutU16(character + kCharacterModelIndex, static_cast<uint16_t>(modelIndex));
    // Index 7 fills the entry 28 bytes into the table.
    PutU32(map::kModelInfoTable + 4 * static_cast<uint32_t>(modelIndex), b.modelDescription);
    return b;
}

void LayModels() {
    HeadMethodSeen = {};
    ScaleMethodSeen = {};
    ScaleStepSets.reset();
    Claim(map::kModelInfoTable, 4 * kModelInfoEntries, "model info table");
    // Clearing comes before LayBody, which fills two entries; the others stay null.
    for (uint32_t i = 0; i < kModelInfoEntries; ++i)
        PutU32(map::kModelInfoTable + 4 * i, 0);
    g_player = World.player;
    Models.player = LayBody(g_player, kPlayerModelIndex);
    Models.other = LayBody(World.other, kOtherModelIndex);
    PlaceRoutine(map::kEntityTest(), reinterpret_cast<const void*>(&EntityTest), "entity test");
    PlaceRoutine(map::kCharacterScale(), reinterpret_cast<const void*>(&CharacterScale), "character scale");
    PlaceRoutine(map::kCharacterHead(), reinterpret_cast<const void*>(&CharacterHead), "character head");
}

// After the characters (order 8).
SIM_LAYER(9, LayModels);

} // namespace

// The host never has the in-vehicle byte set without the vehicle the character sits in.
void SetPlayerInVehicle(bool inVehicle) {
    // Needs g_player, which LayModels sets.
    if (inVehicle)
        EnterVehicle(g_player, Vehicles.vehicle[0]);
    else
        LeaveVehicle(g_player);
}

} // namespace sim
