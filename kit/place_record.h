// A place of the game's code (or of a game object) that the plug-in writes, as one record: what a
// table declares of it for every edition, and what the record holds for the running one (kit/place.h
// has its states and verbs). Every place start-up writes and every place first-person mode writes is
// a record, registered when recognition reads the game and kept for the session
// (kit/place_registry.h).
//
// A record holds where the place is, the extent it covers (the whole instruction, or instructions,
// its bytes change), the game's own bytes there as far as they are known here, what recognition read
// there before start-up wrote anything (the reference for every byte not known here, from four bytes
// before the extent, where another plug-in's hook over it may start, to five after, where one that
// starts in it may end), the bytes the plug-in applies and the bytes it found there when it applied
// them, and its last judgement with its evidence.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/hook_forms.h"
#include "kit/host_address.h"
#include "kit/other_plugins.h"

namespace vt {

constexpr size_t kLongestPlace = 8;
// Another plug-in's hook over a place may start up to four bytes before it, and one that starts in it
// may run up to five bytes past it.
constexpr size_t kLookBehind = 4;
constexpr size_t kLookAhead = kLongestHook - 1;
constexpr size_t kLongestWindow = kLookBehind + kLongestPlace + kLookAhead;

// The window's index of the extent's first byte, and a byte's bit in a record's masks of the window.
constexpr int kWindowAt = static_cast<int>(kLookBehind);
constexpr uint32_t WindowBit(int i) {
    return uint32_t{1} << i;
}

// How a place's bytes are judged before they are written.
enum class PlaceKind : uint8_t {
    // Game instructions. They hold when every byte of the extent is the game's (the bytes known here,
    // and for the rest what recognition read), or (where the place allows it) exactly what the
    // plug-in applies with the game's bytes around, and no other plug-in's hook covers any of it.
    Code,
    // A value inside game code or a game table (an operand, a table entry): its owner judges it from
    // the bytes known here, or from what it reads there; no hook is looked for. Written as code.
    Value,
    // A field of a game object (game data): any value holds, and reverting gives back what applying
    // found whatever the field holds then; no protection is changed for it.
    Data,
};

// What the plug-in applies at a place, as the kit's tables say it.
enum class ApplyKind : uint8_t {
    Later,   // set by whoever installs the place, before applying it (SetApplied and the like)
    Bytes,   // `bytes`
    Jump,    // a 5-byte jump to the game address `target`
    F32,     // the float `value`
    Address, // the game address `target` as a 32-bit value
};

// A place as the kit's tables declare it, for every edition.
struct PlaceDeclaration {
    HostAddress site; // where the applied bytes go
    PlaceKind kind = PlaceKind::Code;
    int8_t from = 0;       // the extent's first byte, relative to `site`
    uint8_t length = 0;    // the extent
    uint8_t hostCount = 0; // the game's own bytes known here: the extent's first hostCount bytes
    uint8_t host[kLongestPlace] = {};
    ApplyKind apply = ApplyKind::Later;
    uint8_t applyCount = 0; // Bytes
    uint8_t bytes[kLongestPlace] = {};
    HostAddress target = {}; // Jump, Address
    float value = 0.0f;      // F32
    // The place may hold what the plug-in applies there before it applies it (another plug-in turned
    // the same game code off for good): that holds, for recognition and for the judgement.
    bool appliedHolds = false;
    // An instruction whose last bytes are a value (a float constant, an address operand), its other
    // bytes not known here. No hook form is an instruction with such a value, so any that starts at
    // its first byte is another plug-in's; and another plug-in's hook that leads out of the game's
    // module is looked for from four bytes before it. At other places whose bytes are not known
    // here, a hook that stood there when recognition read the game is looked for only at the first
    // byte, and only one that leads out of the game's module: the game's own bytes before a place
    // (a `sub eax, imm8` is 83 E8) or its own jumps would pass for another plug-in's.
    bool valueInstruction = false;
};

// What a place is, what it found and what became of it (the diagram of kit/place.h).
enum class PlaceState : uint8_t {
    Reverted, // holds what the plug-in found there (or was never applied)
    Applied,  // holds what the plug-in applied, as far as it knows
    Left,     // reverting found another plug-in's bytes there and left them
};

// What stands at a place, and the evidence: the judgement of a place (Judge), which recognition,
// start-up, entering, leaving, the log and the line on the screen all use.
enum class PlaceVerdict : uint8_t {
    Holds,   // the game's bytes, or (where allowed) the plug-in's own
    Hooked,  // another plug-in's hook covers some of it
    Changed, // other bytes than the game's (or than the plug-in's own, where it applied them)
};

struct PlaceJudgement {
    PlaceVerdict verdict = PlaceVerdict::Holds;
    // Hooked: the hook, where it leads, what holds that, and that module's file name (as
    // ModuleNameOf names it: "code outside any module" for memory of no module).
    Hook hook;
    Destination leads = Destination::Nowhere;
    char module[kModuleNameLength] = "";
    // Hooked: the hook covers every byte of the extent that is not what the place should hold.
    bool explainsAll = false;
    // The extent as it stands (`length` bytes), and what it should hold: the game's bytes (those
    // known here, else what recognition read), or, while applied, what applying made of what it found.
    uint8_t length = 0;
    uint8_t found[kLongestPlace] = {};
    uint8_t expected[kLongestPlace] = {};
};

struct Place {
    uint32_t at = 0; // the extent's first byte (a process address); 0 where the edition has none
    PlaceKind kind = PlaceKind::Code;
    uint8_t length = 0;
    uint8_t hostCount = 0;
    uint8_t applyAt = 0; // the applied bytes' offset into the extent
    uint8_t applyCount = 0;
    bool appliedHolds = false;
    bool valueInstruction = false;
    uint8_t host[kLongestPlace] = {};
    uint8_t apply[kLongestPlace] = {};
    // What recognition read, over the window from kLookBehind bytes before the extent to kLookAhead
    // after it; the window's bytes [windowFrom, windowTo) could be read (the extent always could).
    uint8_t reference[kLongestWindow] = {};
    uint8_t windowFrom = kLookBehind;
    uint8_t windowTo = kLookBehind;
    // Bytes of the reference (one bit per byte of the window) that another plug-in's hook stood on
    // when recognition read them: not the game's, and so not compared.
    uint32_t notGame = 0;
    bool referenceRead = false;
    // What applying found over the whole extent, and what has happened to the place since.
    uint8_t found[kLongestPlace] = {};
    PlaceState state = PlaceState::Reverted;
    bool refusalLogged = false;
    bool leftLogged = false;
    // The last judgement and the window it was made of: the place is judged again only when a byte
    // there changed, or its state did.
    PlaceJudgement judged;
    uint8_t judgedWindow[kLongestWindow] = {};
    bool judgedValid = false;

    // The first byte of the applied bytes.
    [[nodiscard]] uint32_t Site() const { return at == 0 ? 0 : at + applyAt; }
    // The first byte of the window, and the window's index past the extent.
    [[nodiscard]] uint32_t WindowAddress() const { return at - static_cast<uint32_t>(kLookBehind); }
    [[nodiscard]] int ExtentEnd() const { return kWindowAt + length; }
};

// The bytes applied at the place's site, set by its installer (ApplyKind::Later).
void SetApplied(Place& place, const void* bytes, uint8_t count);
void SetAppliedCall(Place& place, uint32_t target); // a 5-byte call to `target`
void SetAppliedJump(Place& place, uint32_t target); // a 5-byte jump to `target`

// The declarations of the places of host sites: a 5-byte call of the host's, five bytes of host code
// a jump is written over, and a function-pointer entry of a host table.
// A 5-byte call of the host's at `site`.
constexpr PlaceDeclaration CallSitePlace(const HostAddress& site) {
    PlaceDeclaration p;
    p.site = site;
    p.length = 5;
    p.hostCount = 1;
    p.host[0] = 0xE8;
    return p;
}
// Five bytes of host code at `site` that a jump is written over; the host's bytes there are not known
// here.
constexpr PlaceDeclaration JumpSitePlace(const HostAddress& site) {
    PlaceDeclaration p;
    p.site = site;
    p.length = 5;
    return p;
}
// A function-pointer entry of a host table.
constexpr PlaceDeclaration TableEntryPlace(const HostAddress& entry) {
    PlaceDeclaration p;
    p.site = entry;
    p.kind = PlaceKind::Value;
    p.length = 4;
    return p;
}

} // namespace vt
