// The host routines behind the sites the simulator lays, with a record of how they were called.
#pragma once

#include <cstdint>

namespace sim {

struct RoutineCall {
    int count;
    uint32_t self;    // ECX for thiscall routines
    uint32_t args[4]; // stack arguments as 32-bit words (floats by their bits)
};

struct RoutineLog {
    RoutineCall cameraProcess, animSetup, weaponAnimStep, drawFrame, readInput, graphicsReady, shutdown;
    RoutineCall fovRoutine, entityTest, strongestPartial, partialAt, addAnimation, blendAnimation,
        getAssociation;
    RoutineCall characterProcess, characterScale, characterHead;
};
extern RoutineLog Routines;

// The value the host's field-of-view routine returns: what it received, times this factor (so a
// caller can tell the routine ran and with what).
constexpr float kFovRoutineFactor = 0.5f;

} // namespace sim
