// Host routines at the targets of the laid call sites. Each records its call; those whose host
// behaviour the plug-in depends on are implemented by the simulator's world modules.
#include "sim/host/routines.h"
#include "sim/host/image.h"
#include "sim/host/map.h"

#define SIM_CDECL __attribute__((cdecl))
#define SIM_THISCALL __attribute__((thiscall))

namespace sim {

RoutineLog Routines;

namespace {

void Record(RoutineCall& c, uint32_t self, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0,
            uint32_t a3 = 0) {
    ++c.count;
    c.self = self;
    c.args[0] = a0, c.args[1] = a1, c.args[2] = a2, c.args[3] = a3;
}

SIM_THISCALL void WeaponAnimStep(void* character) {
    Record(Routines.weaponAnimStep, Addr(character));
}
SIM_CDECL void DrawFrame() {
    Record(Routines.drawFrame, 0);
}
SIM_THISCALL void ReadInput(void* input) {
    Record(Routines.readInput, Addr(input));
}
SIM_CDECL void GraphicsReady() {
    Record(Routines.graphicsReady, 0);
}
SIM_CDECL void Shutdown() {
    Record(Routines.shutdown, 0);
}

void LayRoutines() {
    using namespace map;
    Routines = {};
    PlaceRoutine(kWeaponAnimStep(), reinterpret_cast<const void*>(&WeaponAnimStep), "weapon animation step");
    PlaceRoutine(kDrawFrame(), reinterpret_cast<const void*>(&DrawFrame), "drawing");
    PlaceRoutine(kReadInput(), reinterpret_cast<const void*>(&ReadInput), "input");
    PlaceRoutine(kGraphicsReady(), reinterpret_cast<const void*>(&GraphicsReady), "graphics ready");
    PlaceRoutine(kShutdown(), reinterpret_cast<const void*>(&Shutdown), "shutdown");
}

SIM_LAYER(5, LayRoutines);

} // namespace

} // namespace sim
