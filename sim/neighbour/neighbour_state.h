// What the simulator's other plug-in (neighbour.cpp) tells the simulator about itself: the places it
// changed, what it wrote there, what it calls on to, and how often its handlers ran. Shared by the
// plug-in and the simulator (sim/host/neighbour.h), which finds it by the plug-in's exports.
#pragma once

#include <cstdint>

namespace sim {

// A place of the host's code the other plug-in wrote, with the bytes it wrote.
struct NeighbourPlace {
    uint32_t address;
    uint32_t count;
    uint8_t bytes[8];
};

struct NeighbourState {
    int edition; // 100 or 110 as it recognised the host; 0: it changed nothing

    // Its handlers, each counting its calls and calling on to what the place led to before.
    int fovCalls;       // the second field-of-view call site: cdecl (float degrees) -> float
    int entityCalls;    // the second entity-test call site, through a jump in memory it allocated:
                        // thiscall (entity) -> bool
    int characterCalls; // the character class table's processing entry: thiscall (character)
    uint32_t fovNext, entityNext, characterNext;
    uint32_t fovHandler, entityTrampoline, characterHandler;

    // What it wrote: the two calls, the table entry and the group table's size operand, at load.
    NeighbourPlace fovSite, entitySite, tableEntry, sizeOperand;

    // A 5-byte jump over a place of first-person mode's patch set, one byte before the no-op entry of
    // the host's short conditional jump, while held (neighbour_hold; its address is set at load); the
    // bytes it covers are given back when released.
    bool holding;
    NeighbourPlace held;
    uint8_t heldOver[5]; // what was there before
};

// The group table's size operand as the other plug-in writes it: room for 32 groups.
constexpr uint32_t kNeighbourGroupTableSize = 8 + 32 * 8;

} // namespace sim

// The other plug-in's exports (the simulator looks them up by name): its state, and holding or giving
// back the patch-set place (1 done, 0 not: already so, or nothing recognised).
#define SIM_NEIGHBOUR_STATE "neighbour_state"
#define SIM_NEIGHBOUR_HOLD "neighbour_hold"
