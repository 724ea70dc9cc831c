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
    uint8_t bytes[16];
};

// The places it holds with a 5-byte jump of its own on request (neighbour_hold), as a hooking library
// hooks an instruction: it keeps the five bytes it covers and gives them back when released.
enum NeighbourHold : int {
    kHoldPatchEntry, // one byte before the patch set's entry that turns a short conditional jump into two
                     // no-ops
    kHoldValue,      // the start of the instruction a float constant of the patch set belongs to, two
                     // bytes before the float
    kHoldModeJump,   // the 0xE9 first-person mode writes into a six-byte conditional jump (while it is
                     // there, the mode being on)
    kHoldCount
};

struct NeighbourHeld {
    bool holding;
    NeighbourPlace jump; // its address is set at load
    uint8_t over[5];     // what the jump covers, given back when released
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
    // The third field-of-view call site, made to call code of its own inside the game's module, as an
    // executable patched on disk has it: the code counts its runs and jumps on to what the site called.
    int caveCalls;
    uint32_t caveNext;

    // What it wrote at load: the two calls, the table entry, the group table's size operand, the call
    // to its code in the game's module and that code, and a return over the first byte of the host
    // routine that the patch set makes return at once (that host code turned off for good, with
    // first-person mode's own byte).
    NeighbourPlace fovSite, entitySite, tableEntry, sizeOperand, caveSite, cave, routineOff;

    NeighbourHeld held[kHoldCount];
};

// The group table's size operand as the other plug-in writes it: room for 32 groups.
constexpr uint32_t kNeighbourGroupTableSize = 8 + 32 * 8;

} // namespace sim

// The other plug-in's exports (the simulator looks them up by name): its state, and holding or giving
// back one of its places (which, a NeighbourHold; hold 1 or 0; 1 done, 0 not: already so, or nothing
// recognised).
#define SIM_NEIGHBOUR_STATE "neighbour_state"
#define SIM_NEIGHBOUR_HOLD "neighbour_hold"
