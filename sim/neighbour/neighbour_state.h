// What the simulator's other plug-in (neighbour.cpp) tells the simulator about itself: the places it
// changed, what it wrote there, what it calls on to, and how often its handlers ran. Shared by the
// plug-in and the simulator (sim/host/neighbour_loader.h), which finds it by the plug-in's exports.
#pragma once

#include <cstdint>

namespace sim {

// A place of the host's code the other plug-in wrote, with the bytes it wrote.
struct NeighbourPlace {
    uint32_t address;
    uint32_t count;
    uint8_t bytes[16];
};

// The forms it hooks an instruction with, as plug-ins write them, and, for a table entry, its pointer
// replaced.
enum NeighbourForm : int {
    kFormJump,         // E9 rel32
    kFormCall,         // E8 rel32
    kFormShortJump,    // EB rel8, to a cave of its own near the place, in the game's module
    kFormIndirectJump, // FF 25 and the address of a pointer of its own
    kFormIndirectCall, // FF 15 and the same
    kFormPushReturn,   // 68 imm32 C3
    kFormCount,
    kFormEntry = kFormCount, // a table entry's pointer, to code that counts its runs and calls on
};

// Where its hook leads.
enum NeighbourLead : int {
    kLeadOwnModule, // its own code, in its file
    kLeadAllocated, // code in memory it allocated (of no module)
    kLeadGameCave,  // code it put into spare room (0xCC) of the game's module, as a patched executable
    kLeadCount,
};

// A hook it holds, or held: what it wrote where, what that covered (given back when it unhooks) and
// where it leads. A short jump, or a hook that leads into the game's module, leads to its code in a
// cave; a table entry leads to code that counts its runs (`calls`) and calls on to what the entry held.
struct NeighbourHook {
    bool holding;
    int form;
    int lead;
    NeighbourPlace jump; // the held places' address is set at load
    uint8_t over[8];
    uint32_t target;     // where the hook leads
    NeighbourPlace cave; // its code in the game's module (count 0: none)
    int calls;
};

// The places it holds with a hook of its own on request (neighbour_hold), as a hooking library hooks an
// instruction: it keeps the bytes it covers and gives them back when released.
enum NeighbourHold : int {
    kHoldPatchEntry, // one byte before the patch set's entry that turns a short conditional jump into two
                     // no-ops
    kHoldValue,      // the start of the instruction a float constant of the patch set belongs to, two
                     // bytes before the float
    kHoldModeJump,   // the 0xE9 first-person mode writes into a six-byte conditional jump (while it is
                     // there, the mode being on)
    kHoldCount
};

// Hooks it places anywhere on request (neighbour_hook), at most this many at a time.
constexpr int kNeighbourHookSlots = 4;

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

    // What it wrote at load (neighbour_change): the two calls, the table entry, the group table's size
    // operand, the call to its code in the game's module and that code, and a return over the first
    // byte of the host routine that the patch set makes return at once (that host code turned off for
    // good, with first-person mode's own byte). Empty (count 0) when it was loaded without its changes.
    NeighbourPlace fovSite, entitySite, tableEntry, sizeOperand, caveSite, cave, routineOff;

    NeighbourHook held[kHoldCount];
    NeighbourHook hooks[kNeighbourHookSlots];
};

// The group table's size operand as the other plug-in writes it: room for 32 groups.
constexpr uint32_t kNeighbourGroupTableSize = 8 + 32 * 8;

} // namespace sim

// The other plug-in's exports (the simulator looks them up by name): its state; its changes at load,
// which the simulator asks for as soon as it has loaded it, before anything else runs (a loader that
// wants it plain does not); holding or giving back one of its places (which, a NeighbourHold; hold 1
// or 0; form, a NeighbourForm; lead, a NeighbourLead; 1 done, 0 not: already so, or nothing
// recognised); and hooking any address (form, lead; the slot of the hook, or -1 when it could not) or
// unhooking a slot (1 done, 0 not).
#define SIM_NEIGHBOUR_STATE "neighbour_state"
#define SIM_NEIGHBOUR_CHANGE "neighbour_change"
#define SIM_NEIGHBOUR_HOLD "neighbour_hold"
#define SIM_NEIGHBOUR_HOOK "neighbour_hook"
#define SIM_NEIGHBOUR_UNHOOK "neighbour_unhook"
