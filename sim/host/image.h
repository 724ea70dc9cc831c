// The simulated host image: the range 0x400000..0x9FFFFF laid with one edition's own bytes, host
// routines that jump into C++ implementations, and small pieces of host code that reach every site
// the plug-in touches the way the host would.
//
// The rest of this folder: the host's map (map.h), the bytes laid at every patched and hooked place
// (layout.cpp), call-site pieces (sites.h, code_writer.h), routine stubs (routines.h), the frame
// loop (frame.h), the session that loads the plug-in (session.h) and the operating-system files
// (os*, winapi*, with the Linux and Windows sides side by side).
#pragma once

#include <cstdint>

namespace sim {

enum : int { kEdition10 = 100, kEdition11 = 110 };

// One host address per edition, as the host has it.
struct Ed {
    uint32_t v10;
    uint32_t v11;
    [[nodiscard]] uint32_t operator()() const;
};
constexpr Ed Same(uint32_t a) {
    return Ed{a, a};
}

int CurrentEdition();

// The host executable's sections, as the game's loader maps them: its code execute-read, its data
// read-write, and the page of the character class table, a table of the host's code addresses,
// read-only. Above the host's own addresses, the simulator's spare room: its routines and pieces of
// host code execute-read, its host-side objects read-write. Protections are Windows constants.
struct Section {
    uint32_t begin, end;
    uint32_t protection;
    const char* what;
};
extern const Section kSections[6];

// Lays the whole image for `edition`: the laid part made writable, 0xCC everywhere above the header
// page (kLaidBegin), then every layer in order, and last each section given its protection. Layers
// are registered by the simulator's modules (SIM_LAYER below).
void LayHostImage(int edition);

// Gives every section its protection again (after a test changed some).
void RestoreHostProtections();

using LayerFn = void (*)();
struct LayerRegistration {
    LayerRegistration(const char* name, int order, LayerFn fn, const char* file = "");
};
// Orders two source paths by file name (for registrations made by static objects, see SIM_LAYER).
int CompareSourceFiles(const char* a, const char* b);

#define SIM_LAYER_CAT2(a, b) a##b
#define SIM_LAYER_CAT(a, b) SIM_LAYER_CAT2(a, b)
// Registers a function that lays part of the host image; lower orders run first. Layers of the same
// order run by source file name, and in their order within a file: the order in which static
// objects of different files are constructed differs between toolchains (mingw-w64 runs them in
// reverse link order), and the image must be laid the same way by every build.
#define SIM_LAYER(order, fn)                                                                                 \
    static ::sim::LayerRegistration SIM_LAYER_CAT(simLayer, __LINE__)(#fn, order, fn, __FILE__)

// Marks host bytes as laid by `what`; laying two things over the same bytes stops the simulator.
void Claim(uint32_t address, uint32_t size, const char* what);

// Spare room of the image, above everything the host's addresses name.
uint32_t AllocCode(uint32_t size);
uint32_t AllocData(uint32_t size, uint32_t align = 4);

// Raw access to host bytes. Once the image is laid, a write into a section that is not writable lifts
// the protection of each page it touches and puts it back afterwards, as another program writing into
// the host's code does; reads are plain.
void Put(uint32_t address, const void* bytes, uint32_t size);
void PutU8(uint32_t address, uint8_t v);
void PutU16(uint32_t address, uint16_t v);
void PutU32(uint32_t address, uint32_t v);
void PutF32(uint32_t address, float v);
uint8_t GetU8(uint32_t address);
uint16_t GetU16(uint32_t address);
uint32_t GetU32(uint32_t address);
float GetF32(uint32_t address);
template <typename T> T* At(uint32_t address) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}
template <typename T> uint32_t Addr(T* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// A host routine: a 5-byte jump at `address` into a C++ function of the same calling convention.
void PlaceRoutine(uint32_t address, const void* fn, const char* name);
// The same at a fresh address in the spare room; returns that address.
uint32_t PlaceRoutineAnywhere(const void* fn, const char* name);

enum class Conv : uint8_t { Cdecl, Thiscall };

// Host code around a call site: executing the returned entry as a cdecl function with the call's
// arguments (for thiscall the object first) sets ECX, pushes the arguments, executes the 5-byte call
// at `site` to `target`, removes the arguments where the caller must, and returns the call's result.
uint32_t EmitCallSite(uint32_t site, uint32_t target, Conv conv, int stackArgs, const char* what);

// Host code calling through a function-pointer entry of a table (call dword ptr [entry]), entered the
// same way.
uint32_t EmitTableCall(uint32_t entry, Conv conv, int stackArgs, const char* what);

} // namespace sim
