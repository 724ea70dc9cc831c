// A place of the host's code (or of a host object) that the plug-in writes, as one record: where it
// is, the extent it covers (the whole instruction, or instructions, it changes), the host's own bytes
// there as far as they are known here, the bytes the plug-in applies, and the bytes it found there
// when it applied them. Three verbs: check (may the plug-in write there?), apply and revert.
//
// Beside other plug-ins this is the one rule for every write: a place is written only after its check
// held, and reverting gives back what applying found, and only while the whole extent still holds
// exactly what applying made of it; otherwise the place is left as another plug-in made it, and the
// log says so once. A place the plug-in left so that later holds its own bytes again (a hooking
// library that took them for the host's while the plug-in's were there, and gave them back) is given
// back the bytes the plug-in had found (GiveBackOwnBytes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/host_address.h"
#include "kit/other_plugins.h"
#include "kit/status.h"

namespace vt {

constexpr size_t kLongestPlace = 8;

// How a place's bytes are judged before they are written.
enum class PlaceKind : uint8_t {
    // Host instructions. They hold when the host's bytes known here are there, or (where the place
    // allows it) exactly what the plug-in applies; a place of which no byte is known holds while no
    // other plug-in's call or jump starts at its first byte, or, where the place says so, covers any
    // of it.
    Code,
    // A value inside host code or a host table (an operand, a table entry): its owner judges it from
    // the bytes known here, or from what it reads there; nothing else is looked for. Written as code.
    Value,
    // A field of a host object (host data): any value holds, and reverting gives back what applying
    // found whatever the field holds then; no protection is changed for it.
    Data,
};

// What the plug-in applies at a place, as the kit's tables say it.
enum class ApplyKind : uint8_t {
    Later,   // set by whoever installs the place, before applying it (SetApplied and the like)
    Bytes,   // `bytes`
    Jump,    // a 5-byte jump to the host address `target`
    F32,     // the float `value`
    Address, // the host address `target` as a 32-bit value
};

// A place as the kit's tables declare it, for every edition.
struct PlaceDeclaration {
    HostAddress site; // where the applied bytes go
    PlaceKind kind = PlaceKind::Code;
    int8_t from = 0;       // the extent's first byte, relative to `site`
    uint8_t length = 0;    // the extent
    uint8_t hostCount = 0; // the host's own bytes known here: the extent's first hostCount bytes
    uint8_t host[kLongestPlace] = {};
    ApplyKind apply = ApplyKind::Later;
    uint8_t applyCount = 0; // Bytes
    uint8_t bytes[kLongestPlace] = {};
    HostAddress target = {}; // Jump, Address
    float value = 0.0f;      // F32
    // The place may hold what the plug-in applies there before it applies it (another plug-in turned
    // the same host code off for good): that holds, for recognition and for the check.
    bool appliedHolds = false;
    // Of a place of which no byte is known: another plug-in's call or jump is looked for over all of
    // it, from four bytes before, not only at its first byte. Only where no host byte there can be
    // taken for a call: at a site inside host code whose bytes are not known, the host's own operands
    // (a `sub eax, imm8` is 83 E8) would pass for another plug-in's call.
    bool coverAnywhere = false;
};

// What a place is, what it found and what became of it.
enum class PlaceState : uint8_t {
    Reverted, // holds what the plug-in found there (or was never applied)
    Applied,  // holds what the plug-in applied, as far as it knows
    Left,     // reverting found another plug-in's bytes there and left them
};

struct Place {
    uint32_t at = 0; // the extent's first byte (a process address); 0 where the edition has none
    PlaceKind kind = PlaceKind::Code;
    uint8_t length = 0;
    uint8_t hostCount = 0;
    uint8_t applyAt = 0; // the applied bytes' offset into the extent
    uint8_t applyCount = 0;
    bool appliedHolds = false;
    bool coverAnywhere = false;
    uint8_t host[kLongestPlace] = {};
    uint8_t apply[kLongestPlace] = {};
    // What applying found over the whole extent, and what has happened to the place since.
    uint8_t found[kLongestPlace] = {};
    bool foundKnown = false; // applied once: `found` holds the host's bytes where none are known here
    PlaceState state = PlaceState::Reverted;
    bool refusalLogged = false;
    bool leftLogged = false;

    // The first byte of the applied bytes.
    [[nodiscard]] uint32_t Site() const { return at == 0 ? 0 : at + applyAt; }
};

// `declaration` for the given edition's addresses, moved by the module base (kit/host_address.h),
// with the bytes applied where the declaration says them. A place whose site the edition lacks has
// `at` 0.
[[nodiscard]] Place BindPlace(const PlaceDeclaration& declaration, int edition);
// The same for the running edition.
[[nodiscard]] Place BindPlace(const PlaceDeclaration& declaration);

// The bytes applied at the place's site, set by its installer (ApplyKind::Later).
void SetApplied(Place& place, const void* bytes, uint8_t count);
void SetAppliedCall(Place& place, uint32_t target); // a 5-byte call to `target`
void SetAppliedJump(Place& place, uint32_t target); // a 5-byte jump to `target`

// Whether the place may be written, and if not, why. Once the place has been applied, the bytes of
// its extent that are neither known here nor applied (an operand of the instruction the plug-in does
// not change) must also be what applying found there then.
enum class PlaceVerdict : uint8_t {
    Holds,   // the host's bytes (or, where allowed, the applied ones); for a Value, the bytes known
    Covered, // another plug-in's call or jump covers some of it
    Changed, // other bytes than the host's
};
[[nodiscard]] PlaceVerdict CheckPlace(const Place& place);

// Whether the whole extent holds the host's bytes known here, or exactly what applying makes of it
// with the host's known bytes around. Places are read as they stand, as every host read is
// (kit/host_call.h): recognition, which reads each with the process's leave first, is what makes
// that sound.
[[nodiscard]] bool HoldsHostBytes(const Place& place);
[[nodiscard]] bool HoldsAppliedBytes(const Place& place);

// Applies each place (those with `at` 0 are skipped): what is there is kept as found, but where a
// place the plug-in left holds its own bytes again, what it found before (those bytes are its own).
// Code and values are written with each page's protection lifted once (kit/patch.h), data as it
// stands. The first failure, or Ok; a place not written stays as it was.
Status ApplyPlaces(Place* places, int count);
Status ApplyPlace(Place& place);

// Reverts each applied place: gives back what applying found where the extent holds exactly what
// applying made of it; else leaves it (Left), and says so once for each place, with `consequence`.
// Data is given back whatever it holds. The first failure, or Ok.
Status RevertPlaces(Place* places, int count, const char* consequence);
Status RevertPlace(Place& place, const char* consequence);

// Gives back what was found at each place the plug-in left that now holds exactly its own bytes
// again; a left place that holds what was found again counts as reverted. True while a place stays
// left.
bool GiveBackOwnBytes(Place* places, int count);

// Another plug-in's hold on a place whose check did not hold, as the log names it: where, and the
// file of the module its call or jump over the place leads into (as ModuleNameOf names it; empty when
// the place holds other bytes than such a call or jump, or when that leads into no module's file).
struct HeldPlace {
    uint32_t at = 0; // 0: nothing held
    char module[kModuleNameLength] = "";
};
[[nodiscard]] HeldPlace WhoHolds(const Place& place);

// One line of the log for a place whose check did not hold: another plug-in's call or jump over it,
// with the file it leads into, or the bytes found over the extent and the host's known ones; then
// `consequence`. Once for each place (`refusalLogged`).
void LogRefusedPlace(Place& place, const char* consequence);

} // namespace vt
