// Entries of the host code pieces that reach each hooked or redirected site, filled when the image
// is laid. Calling an entry executes the host's call at that site as real machine code.
#pragma once

#include <cstdint>

namespace sim {

struct SitePieces {
    uint32_t cameraProcess;      // thiscall (camera)
    uint32_t characterProcess;   // thiscall (character) through the class table
    uint32_t characterScale;     // thiscall (character) through the class table
    uint32_t characterHead;      // thiscall (character) through the class table
    uint32_t animSetup;          // cdecl ()
    uint32_t weaponAnim[5];      // thiscall (character)
    uint32_t drawing;            // cdecl ()
    uint32_t input;              // thiscall (input object)
    uint32_t graphicsReady;      // cdecl ()
    uint32_t shutdown;           // cdecl ()
    uint32_t entityTest[4];      // thiscall (entity) -> bool
    uint32_t fov[4];             // cdecl (float degrees) -> the routine's result
    uint32_t skipPlayerBlend[2]; // cdecl (instance, group, id, float delta) -> association
    uint32_t addThrowAnimation;  // cdecl (instance, group, id) -> association
    uint32_t strongestStandard;  // cdecl (instance) -> association
    uint32_t standardPartialAt;  // cdecl (instance, n) -> association
    uint32_t findThrow;          // cdecl (instance, id) -> association
    uint32_t blendCustom[8];     // cdecl (instance, group, id, float delta) -> association
    uint32_t addCustom;          // cdecl (instance, group, id) -> association
};

extern SitePieces Pieces;

// The character class table as the host laid it (the entries the plug-in hooks, before hooking).
struct ClassTable {
    uint32_t process;
    uint32_t scale;
    uint32_t head;
};
extern ClassTable HostClassTable;

} // namespace sim
