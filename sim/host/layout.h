// The simulator's own layout of the game's code that first-person mode patches (layout.cpp): every
// instruction, whole, as the simulator lays it for the running edition. Tests take the extents of the
// mode's places from here, not from the plug-in's tables.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

struct LaidInstruction {
    uint32_t at;
    uint32_t length;
};

// The patch set's thirteen instructions of code and the camera skip site, in the order of the patch
// set, then the instructions of the two float constants and the address operand.
std::vector<LaidInstruction> PatchedInstructions();

} // namespace sim
