// Host routines at the targets of the laid call sites. Each records its call; those whose host
// behaviour the plug-in depends on are implemented by the simulator's world modules.
#include <cstring>

#include "sim/host.h"
#include "sim/host_map.h"
#include "sim/routines.h"

// The convention has to match the call sites: with cdecl the caller removes the arguments, with
// thiscall the object comes in ecx and the callee removes the rest. A mismatch would leave the
// stack pointer wrong after the call.
#define SIM_CDECL __attribute__((cdecl))
#define SIM_THISCALL __attribute__((thiscall))

namespace sim {

// Shared by all the routines below and cleared each time they are laid.
RoutineLog Routines;

namespace {

// Copies the bit pattern instead of converting the value, so a float fits an argument slot without
// loss: 1.0f is logged as 0x3F800000.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The count adds up over calls, but self and the arguments are those of the latest call. Arguments
// a routine does not have are written as 0, so nothing from an earlier call remains.
void Record(RoutineCall& c, uint32_t self, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0) {
    ++c.count;
    c.self = self;
    c.args[0] = a0, c.args[1] = a1, c.args[2] = a2, c.args[3] = a3;
}

SIM_CDECL void AnimSetup() { Record(Routines.animSetup, 0); }
SIM_THISCALL void WeaponAnimStep(void* character) { Record(Routines.weaponAnimStep, Addr(character)); }
SIM_CDECL void DrawFrame() { Record(Routines.drawFrame, 0); }
SIM_THISCALL void ReadInput(void* input) { Record(Routines.readInput, Addr(input)); }
SIM_CDECL void GraphicsReady() { Record(Routines.graphicsReady, 0); }
SIM_CDECL void Shutdown() { Record(Routines.shutdown, 0); }
// The log holds the angle as it was passed in, before the factor is applied to the result.
SIM_CDECL float FovRoutine(float degrees) {
    Record(Routines.fovRoutine, 0, Bits(degrees));
    return degrees * kFovRoutineFactor;
}
// The caller gets 0, meaning no association, whatever the instance holds.
SIM_CDECL uint32_t StrongestPartial(uint32_t instance) {
    Record(Routines.strongestPartial, 0, instance);
    return 0;
}
// A negative n is logged as its unsigned form, so -1 appears as 0xFFFFFFFF.
SIM_CDECL uint32_t PartialAt(uint32_t instance, int n) {
    Record(Routines.partialAt, 0, instance, static_cast<uint32_t>(n));
    return 0;
}
// Nothing is started: the request is logged and the caller receives 0 in place of an association.
SIM_CDECL uint32_t AddAnimation(uint32_t instance, int group, int id) {
    Record(Routines.addAnimation, 0, instance, static_cast<uint32_t>(group), static_cast<uint32_t>(id));
    return 0;
}
// The delta goes into the fourth slot as bits, so 4.0f reads back as 0x40800000.
SIM_CDECL uint32_t BlendAnimation(uint32_t instance, int group, int id, float delta) {
    Record(Routines.blendAnimation, 0, instance, static_cast<uint32_t>(group), static_cast<uint32_t>(id), Bits(delta));
    return 0;
}
SIM_CDECL uint32_t GetAssociation(uint32_t instance, int id) {
    Record(Routines.getAssociation, 0, instance, static_cast<uint32_t>(id));
    return 0;
}
SIM_THISCALL void CharacterProcess(void* character) { Record(Routines.characterProcess, Addr(character)); }

// Puts each routine at the address its map entry yields when this runs. The casts drop the
// function types, so a signature that does not fit its call site is not caught by the compiler.
void LayRoutines() {
    using namespace map;
    // Counts and arguments from an earlier laying are dropped, so a fresh image starts with an
    // empty log.
    Routines = {};
    PlaceRoutine(kAnimSetup(), reinterpret_cast<const void*>(&AnimSetup), "animation set-up");
    PlaceRoutine(kWeaponAnimStep(), reinterpret_cast<const void*>(&WeaponAnimStep), "weapon animation step");
    PlaceRoutine(kDrawFrame(), reinterpret_cast<const void*>(&DrawFrame), "drawing");
    PlaceRoutine(kReadInput(), reinterpret_cast<const void*>(&ReadInput), "input");
    PlaceRoutine(kGraphicsReady(), reinterpret_cast<const void*>(&GraphicsReady), "graphics ready");
    PlaceRoutine(kShutdown(), reinterpret_cast<const void*>(&Shutdown), "shutdown");
    PlaceRoutine(kFovRoutine(), reinterpret_cast<const void*>(&FovRoutine), "field of view");
    PlaceRoutine(kStrongestPartial(), reinterpret_cast<const void*>(&StrongestPartial), "strongest partial");
    PlaceRoutine(kPartialAt(), reinterpret_cast<const void*>(&PartialAt), "partial at");
    PlaceRoutine(kAddAnimation(), reinterpret_cast<const void*>(&AddAnimation), "add animation");
    PlaceRoutine(kBlendAnimation(), reinterpret_cast<const void*>(&BlendAnimation), "blend animation");
    PlaceRoutine(kGetAssociation(), reinterpret_cast<const void*>(&GetAssociation), "get association");
    PlaceRoutine(kCharacterProcess(), reinterpret_cast<const void*>(&CharacterProcess), "character process");
}

SIM_LAYER(5, LayRoutines);

} // namespace

} // namespace sim
