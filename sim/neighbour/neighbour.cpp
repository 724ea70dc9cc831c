// The simulator's other plug-in: a small module that the simulated host loads before or after
// Vantorel, as a game folder's many plug-ins are loaded, and that changes some of the places Vantorel
// changes the way other plug-ins do. At load (neighbour_change, which the simulator asks for as soon as
// it has loaded it) it redirects the second field-of-view call site and the second entity-test call
// site (the latter through a jump in memory it allocates) to handlers that count their calls and call
// on to what the sites called, replaces the character class table's processing entry the same way,
// makes the host's animation group table room for 32 groups, makes the third field-of-view call site
// call code of its own in spare room of the game's module (as an executable patched on disk does), and
// turns a host routine that first-person mode makes return at once off for good with the same
// return. On request it hooks one of three places (neighbour_hold), or any address (neighbour_hook),
// in any of the forms plug-ins hook with (a relative jump or call, a short jump, an absolute indirect
// jump or call, a push and return), leading into its own file, into memory it allocated or into a
// cave of its own in the game's module, or replaces a table entry with code that counts its runs and
// calls on; and later gives the bytes back.
//
// It knows both editions' addresses itself, as another modder's plug-in would, and takes the edition
// whose second field-of-view call site holds a call. The host's code and its class table are not
// writable, so every write it makes into them goes through Write, which lifts the protection with
// VirtualProtect and puts it back, as such a plug-in does. Built as neighbour.so and, for the Windows
// simulator, as Neighbour.asi.
#include <cstring>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#define NEIGHBOUR_EXPORT extern "C" __declspec(dllexport)
#else
#include <sys/mman.h>
#define NEIGHBOUR_EXPORT extern "C" __attribute__((visibility("default")))
// The simulated host process supplies the Windows call under its Windows name.
extern "C" __attribute__((stdcall)) int VirtualProtect(void* address, unsigned long size,
                                                       unsigned long newProtect, unsigned long* old);
#endif

#include "sim/neighbour/neighbour_state.h"

namespace {

using sim::NeighbourPlace;

struct Places {
    uint32_t fovSite, entitySite, tableEntry, patchEntry, caveSite, floatValue, modeJumpEntry, routine;
};
// The second field-of-view and entity-test call sites, the character class table's processing entry,
// the patch set's two-byte no-op entry (a short conditional jump of the host), the third field-of-view
// call site, a float constant of the patch set (the last four bytes of a six-byte instruction), an
// entry of the patch set that first-person mode turns into a no-op and a jump with the host's
// displacement, and the host routine the patch set makes return at once, per edition.
constexpr Places kPlaces10 = {0x46EACE, 0x55FDB4, 0x5FA520, 0x493329, 0x48C0DA, 0x46BE9B, 0x55FC24, 0x5A5070};
constexpr Places kPlaces11 = {0x46EAAE, 0x55FEE4, 0x5FA308, 0x4933E9, 0x48C1CA, 0x46BE77, 0x55FD54, 0x5A5330};
constexpr uint32_t kGroupTableSizeSite = 0x403911; // both editions
// Spare room at the end of the game's code, 0xCC as the game leaves it, where its code goes.
constexpr uint32_t kCaveAt = 0x9BFFC0;
constexpr uint32_t kCaveSize = 16;

sim::NeighbourState g_state;
Places g_places;
uint8_t* g_trampoline = nullptr;

uint8_t* At(uint32_t address) {
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
}
uint32_t Address(const void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

uint32_t CallTarget(uint32_t site) {
    uint32_t displacement = 0;
    std::memcpy(&displacement, At(site + 1), 4);
    return site + 5 + displacement;
}

// Copies `count` bytes into the host with the pages made writable for the copy. Nothing is written
// where the protection cannot be lifted.
void CopyIntoHost(uint32_t address, const void* bytes, uint32_t count) {
#if defined(_WIN32)
    DWORD old = 0, ignored = 0;
#else
    unsigned long old = 0, ignored = 0;
#endif
    if (!VirtualProtect(At(address), count, 0x40 /* PAGE_EXECUTE_READWRITE */, &old)) return;
    std::memcpy(At(address), bytes, count);
    VirtualProtect(At(address), count, old, &ignored);
}

// Writes `count` bytes at `address` and notes them as one of its places.
void Write(NeighbourPlace& place, uint32_t address, const void* bytes, uint32_t count) {
    place.address = address;
    place.count = count;
    std::memcpy(place.bytes, bytes, count);
    CopyIntoHost(address, bytes, count);
}

// The five bytes of a relative call or jump at `site` to `target`.
struct Relative {
    uint8_t bytes[5];
};
Relative RelativeCode(uint8_t opcode, uint32_t site, uint32_t target) {
    Relative code{{opcode}};
    const uint32_t displacement = target - (site + 5);
    std::memcpy(code.bytes + 1, &displacement, 4);
    return code;
}

void WriteRelative(NeighbourPlace& place, uint8_t opcode, uint32_t site, uint32_t target) {
    const Relative code = RelativeCode(opcode, site, target);
    Write(place, site, code.bytes, sizeof code.bytes);
}

// Its code in the game's module at the third field-of-view site: counts, then goes on to what the
// site called (inc dword [caveCalls]; jmp next).
void WriteCave() {
    const uint8_t* at = At(kCaveAt);
    for (uint32_t i = 0; i < kCaveSize; ++i)
        if (at[i] != 0xCC) return; // no spare room there: no cave
    g_state.caveNext = CallTarget(g_places.caveSite);
    uint8_t code[11] = {0xFF, 0x05};
    const uint32_t counter = Address(&g_state.caveCalls);
    std::memcpy(code + 2, &counter, 4);
    code[6] = 0xE9;
    const uint32_t displacement = g_state.caveNext - (kCaveAt + 11);
    std::memcpy(code + 7, &displacement, 4);
    Write(g_state.cave, kCaveAt, code, sizeof code);
    WriteRelative(g_state.caveSite, 0xE8, g_places.caveSite, kCaveAt);
}

using FovRoutine = float(__attribute__((cdecl)) *)(float);
using EntityTest = bool(__attribute__((thiscall)) *)(void*);
using CharacterStep = void(__attribute__((thiscall)) *)(void*);

__attribute__((cdecl)) float NeighbourFov(float degrees) {
    ++g_state.fovCalls;
    return reinterpret_cast<FovRoutine>(g_state.fovNext)(degrees);
}

__attribute__((thiscall)) bool NeighbourEntityTest(void* entity) {
    ++g_state.entityCalls;
    return reinterpret_cast<EntityTest>(g_state.entityNext)(entity);
}

__attribute__((thiscall)) void NeighbourCharacterStep(void* character) {
    ++g_state.characterCalls;
    reinterpret_cast<CharacterStep>(g_state.characterNext)(character);
}

// Where its hooks over instructions lead; the host never runs that code while a hook is held in the
// simulator, but it is the plug-in's own code, as another plug-in's would be.
__attribute__((cdecl)) void NeighbourPatchedCode() {}

uint8_t* AllocateCode(uint32_t size) {
#if defined(_WIN32)
    return static_cast<uint8_t*>(
        VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
#else
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
#endif
}

void FreeCode(uint8_t* code, uint32_t size) {
#if defined(_WIN32)
    (void)size;
    VirtualFree(code, 0, MEM_RELEASE);
#else
    munmap(code, size);
#endif
}

constexpr uint32_t kTrampolineSize = 4096;

// ---- hooks in every form ----

// Each hook (the three held places first, then the slots) has its own room: 32 bytes of its allocated
// memory, 32 bytes of spare room at the end of the game's module, and a pointer of its own.
constexpr int kHookRooms = sim::kHoldCount + sim::kNeighbourHookSlots;
constexpr uint32_t kHookRoomSize = 32;
constexpr uint32_t kAllocatedRooms = 0x100; // into its allocated memory
constexpr uint32_t kGameRooms = 0x9BFE00;   // in the game's module, 0xCC as the game leaves it
uint32_t g_pointers[kHookRooms];

sim::NeighbourHook& HookOf(int room) {
    return room < sim::kHoldCount ? g_state.held[room] : g_state.hooks[room - sim::kHoldCount];
}

// A table entry's code in its own file, one for each room: counts its runs and calls on.
template <int Room> __attribute__((thiscall)) void NeighbourEntry(void* object) {
    sim::NeighbourHook& h = HookOf(Room);
    ++h.calls;
    uint32_t next = 0;
    std::memcpy(&next, h.over, 4);
    reinterpret_cast<CharacterStep>(next)(object);
}
template <int... R> constexpr uint32_t EntryCode(int room, std::integer_sequence<int, R...>) {
    uint32_t code = 0;
    ((code = room == R ? Address(reinterpret_cast<const void*>(&NeighbourEntry<R>)) : code), ...);
    return code;
}

bool AllCc(uint32_t at, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (*At(at + i) != 0xCC) return false;
    return true;
}

// Spare room of the game's module that a short jump at `at` reaches: the middle of 24 bytes of 0xCC,
// so that nothing of the game's is near its code.
uint32_t NearCave(uint32_t at) {
    const uint32_t from = at + 2;
    for (int32_t d = 16; d <= 100; ++d)
        for (int32_t sign : {1, -1}) {
            const uint32_t cave = from + static_cast<uint32_t>(sign * d);
            if (cave + 12 <= at || cave >= at + 8 + 12)
                if (AllCc(cave - 12, 24)) return cave;
        }
    return 0;
}

// The code a hook leads to, put where `lead` says: for a table entry code that counts its runs and
// calls on to `next` (inc dword [calls]; jmp next), for an instruction a jump on to its own code.
uint32_t PlaceCode(sim::NeighbourHook& h, int room, uint32_t cave, uint32_t next) {
    uint8_t code[11] = {};
    uint32_t size = 0;
    uint32_t at = 0;
    if (h.lead == sim::kLeadAllocated) at = Address(g_trampoline) + kAllocatedRooms + kHookRoomSize * room;
    if (h.lead == sim::kLeadGameCave) at = cave != 0 ? cave : kGameRooms + kHookRoomSize * room;
    if (h.form == sim::kFormEntry) {
        if (h.lead == sim::kLeadOwnModule)
            return EntryCode(room, std::make_integer_sequence<int, kHookRooms>{});
        code[0] = 0xFF;
        code[1] = 0x05;
        const uint32_t counter = Address(&h.calls);
        std::memcpy(code + 2, &counter, 4);
        const Relative jump = RelativeCode(0xE9, at + 6, next);
        std::memcpy(code + 6, jump.bytes, 5);
        size = 11;
    } else {
        if (h.lead == sim::kLeadOwnModule)
            return Address(reinterpret_cast<const void*>(&NeighbourPatchedCode));
        const Relative jump =
            RelativeCode(0xE9, at, Address(reinterpret_cast<const void*>(&NeighbourPatchedCode)));
        std::memcpy(code, jump.bytes, 5);
        size = 5;
    }
    if (h.lead == sim::kLeadAllocated) {
        std::memcpy(At(at), code, size); // its own memory, writable as allocated
    } else {
        if (!AllCc(at, size)) return 0;
        Write(h.cave, at, code, size);
    }
    return at;
}

// Writes the hook of `room` at `at` in `form`, leading where `lead` says. False, with nothing written,
// where the form cannot be made there (a short jump with no spare room in its reach).
bool WriteHook(int room, uint32_t at, int form, int lead) {
    sim::NeighbourHook& h = HookOf(room);
    const uint32_t address = h.jump.address;
    h = sim::NeighbourHook{};
    h.jump.address = address;
    h.form = form;
    h.lead = form == sim::kFormShortJump ? sim::kLeadGameCave : lead;
    const uint32_t length = form == sim::kFormEntry                            ? 4
                            : form == sim::kFormShortJump                      ? 2
                            : form == sim::kFormJump || form == sim::kFormCall ? 5
                                                                               : 6;
    std::memcpy(h.over, At(at), length);
    uint32_t next = 0;
    std::memcpy(&next, At(at), 4);
    const uint32_t cave = form == sim::kFormShortJump ? NearCave(at) : 0;
    if (form == sim::kFormShortJump && cave == 0) return false;
    h.target = PlaceCode(h, room, cave, next);
    if (h.target == 0) return false;
    uint8_t bytes[6] = {};
    switch (form) {
    case sim::kFormJump:
    case sim::kFormCall: {
        const Relative code = RelativeCode(form == sim::kFormJump ? 0xE9 : 0xE8, at, h.target);
        std::memcpy(bytes, code.bytes, 5);
        break;
    }
    case sim::kFormShortJump:
        bytes[0] = 0xEB;
        bytes[1] = static_cast<uint8_t>(h.target - (at + 2));
        break;
    case sim::kFormIndirectJump:
    case sim::kFormIndirectCall: {
        g_pointers[room] = h.target;
        bytes[0] = 0xFF;
        bytes[1] = form == sim::kFormIndirectJump ? 0x25 : 0x15;
        const uint32_t pointer = Address(&g_pointers[room]);
        std::memcpy(bytes + 2, &pointer, 4);
        break;
    }
    case sim::kFormPushReturn:
        bytes[0] = 0x68;
        std::memcpy(bytes + 1, &h.target, 4);
        bytes[5] = 0xC3;
        break;
    default: // a table entry
        std::memcpy(bytes, &h.target, 4);
        break;
    }
    Write(h.jump, at, bytes, length);
    h.holding = true;
    return true;
}

// Gives back what the hook of `room` covered, and the spare room its code took.
void ReleaseHook(int room) {
    sim::NeighbourHook& h = HookOf(room);
    sim::NeighbourPlace given{};
    Write(given, h.jump.address, h.over, h.jump.count);
    if (h.cave.count != 0) {
        const uint8_t spare[16] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,
                                   0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
        Write(given, h.cave.address, spare, h.cave.count);
    }
    h.holding = false;
}

void Load() {
    g_state = {};
    if (*At(kPlaces10.fovSite) == 0xE8 && *At(kPlaces10.entitySite) == 0xE8) {
        g_state.edition = 100;
        g_places = kPlaces10;
    } else if (*At(kPlaces11.fovSite) == 0xE8 && *At(kPlaces11.entitySite) == 0xE8) {
        g_state.edition = 110;
        g_places = kPlaces11;
    } else {
        return;
    }
    g_trampoline = AllocateCode(kTrampolineSize);
    if (g_trampoline == nullptr) {
        g_state.edition = 0;
        return;
    }
    g_state.fovHandler = Address(reinterpret_cast<const void*>(&NeighbourFov));
    g_state.characterHandler = Address(reinterpret_cast<const void*>(&NeighbourCharacterStep));
    g_state.entityTrampoline = Address(g_trampoline);
    // Where it holds its places, when asked.
    const uint32_t holds[sim::kHoldCount] = {g_places.patchEntry - 1, g_places.floatValue - 2,
                                             g_places.modeJumpEntry + 1};
    for (int i = 0; i < sim::kHoldCount; ++i)
        g_state.held[i].jump.address = holds[i];
}

// Its changes at load.
void Change() {
    g_state.fovNext = CallTarget(g_places.fovSite);
    WriteRelative(g_state.fovSite, 0xE8, g_places.fovSite, g_state.fovHandler);

    // Its own memory, writable as allocated.
    const Relative jump = RelativeCode(0xE9, g_state.entityTrampoline,
                                       Address(reinterpret_cast<const void*>(&NeighbourEntityTest)));
    std::memcpy(g_trampoline, jump.bytes, sizeof jump.bytes);
    g_state.entityNext = CallTarget(g_places.entitySite);
    WriteRelative(g_state.entitySite, 0xE8, g_places.entitySite, g_state.entityTrampoline);

    std::memcpy(&g_state.characterNext, At(g_places.tableEntry), 4);
    Write(g_state.tableEntry, g_places.tableEntry, &g_state.characterHandler, 4);

    Write(g_state.sizeOperand, kGroupTableSizeSite, &sim::kNeighbourGroupTableSize, 4);
    WriteCave();
    const uint8_t ret = 0xC3;
    Write(g_state.routineOff, g_places.routine, &ret, 1);
}

void Unload() {
    if (g_trampoline != nullptr) FreeCode(g_trampoline, kTrampolineSize);
    g_trampoline = nullptr;
}

bool Known(int form, int lead) {
    return form >= 0 && form <= sim::kFormEntry && lead >= 0 && lead < sim::kLeadCount;
}

} // namespace

NEIGHBOUR_EXPORT sim::NeighbourState* neighbour_state() {
    return &g_state;
}

NEIGHBOUR_EXPORT int neighbour_change() {
    static bool changed = false;
    if (g_state.edition == 0 || changed) return 0;
    changed = true;
    Change();
    return 1;
}

NEIGHBOUR_EXPORT int neighbour_hold(int which, int hold, int form, int lead) {
    if (g_state.edition == 0 || which < 0 || which >= sim::kHoldCount || !Known(form, lead)) return 0;
    const sim::NeighbourHook& h = g_state.held[which];
    if ((hold != 0) == h.holding) return 0;
    if (hold == 0) {
        ReleaseHook(which);
        return 1;
    }
    return WriteHook(which, h.jump.address, form, lead) ? 1 : 0;
}

NEIGHBOUR_EXPORT int neighbour_hook(uint32_t address, int form, int lead) {
    if (g_state.edition == 0 || !Known(form, lead)) return -1;
    for (int slot = 0; slot < sim::kNeighbourHookSlots; ++slot) {
        if (g_state.hooks[slot].holding) continue;
        g_state.hooks[slot].jump.address = address;
        return WriteHook(sim::kHoldCount + slot, address, form, lead) ? slot : -1;
    }
    return -1;
}

NEIGHBOUR_EXPORT int neighbour_unhook(int slot) {
    if (slot < 0 || slot >= sim::kNeighbourHookSlots || !g_state.hooks[slot].holding) return 0;
    ReleaseHook(sim::kHoldCount + slot);
    return 1;
}

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) Load();
    if (reason == DLL_PROCESS_DETACH) Unload();
    return TRUE;
}
#else
__attribute__((constructor)) static void NeighbourLoad() {
    Load();
}
__attribute__((destructor)) static void NeighbourUnload() {
    Unload();
}
#endif
