// A place of the game's code (or of a game object) that the plug-in writes, as one record. It is the
// only way the plug-in writes into the game's code, as a hooking library keeps one entry per hook:
// every place start-up writes and every place first-person mode writes is a record, registered when
// recognition reads the game and kept for the session (kit/place_registry.h).
//
// A record holds where the place is, the extent it covers (the whole instruction, or instructions,
// its bytes change), the game's own bytes there as far as they are known here, what recognition read
// there before start-up wrote anything (the reference for every byte not known here, from four bytes
// before the extent, where another plug-in's hook over it may start, to five after, where one that
// starts in it may end), the bytes the plug-in applies and the bytes it found there when it applied
// them. Its verbs: judge (what stands there: the game's bytes, the plug-in's own, or another
// plug-in's, with the evidence), apply, revert and give back.
//
// The states of a record and the moves between them:
//
//                          apply: written
//            +-------------------------------------------+
//            |                                           v
//       [Reverted] <---------------------------------- [Applied]
//         ^  |  ^      revert: the extent holds          |  ^  |
//         |  |  |      what applying made of what it     |  |  | apply or revert refused (the
//         |  +--+      found; that is written back       |  +--+ page's protection could not be
//         |  apply refused: nothing written              |       lifted): nothing written
//         |                                              |
//         |                                              | revert: the extent holds something
//         |  give back: the place holds what was         |   else (another plug-in's bytes),
//         |  found, the game's bytes, or exactly what    |   left as it is and said in the log
//         |  applying made (what was found is then       v
//         +--------------------- written back) ------ [Left]
//
// A data place (a field of a game object) reverts whatever it holds. Any other move (applying a
// place that is not reverted, reverting one that is not applied, giving back one that is not left)
// is a programming error: the plug-in stops there, loudly, after a line in the log.
//
// Beside other plug-ins this is the one rule for every write: a place is written only after its
// judgement held, and reverting gives back what applying found, and only while the whole extent still
// holds exactly what applying made of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/hook_forms.h"
#include "kit/host_address.h"
#include "kit/other_plugins.h"
#include "kit/status.h"

namespace vt {

constexpr size_t kLongestPlace = 8;
// Another plug-in's hook over a place may start up to four bytes before it, and one that starts in it
// may run up to five bytes past it.
constexpr size_t kLookBehind = 4;
constexpr size_t kLookAhead = kLongestHook - 1;
constexpr size_t kLongestWindow = kLookBehind + kLongestPlace + kLookAhead;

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

// What a place is, what it found and what became of it (the diagram above).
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
};

// `declaration` for the given edition's addresses, moved by the module base (kit/host_address.h),
// with the bytes applied where the declaration says them. A place whose site the edition lacks has
// `at` 0. Its reference is not read yet.
[[nodiscard]] Place BindPlace(const PlaceDeclaration& declaration, int edition);

// Reads the place's reference, as recognition does: only pages the process has readable, no
// protection changed. False when its extent cannot be read.
[[nodiscard]] bool ReadReference(Place& place);

// The bytes applied at the place's site, set by its installer (ApplyKind::Later).
void SetApplied(Place& place, const void* bytes, uint8_t count);
void SetAppliedCall(Place& place, uint32_t target); // a 5-byte call to `target`
void SetAppliedJump(Place& place, uint32_t target); // a 5-byte jump to `target`

// What stands at the place now, with the evidence (see PlaceKind for what holds). The bytes are read
// as they stand, as every game read is (kit/host_call.h): recognition, which reads each window with
// the process's leave first, is what makes that sound. Where another plug-in's hook is found, the
// system is asked where it leads once: the judgement is kept and made again only when a byte of the
// window, or the place's state, changes.
[[nodiscard]] const PlaceJudgement& Judge(Place& place);

// Applies each place (nullptr and places with `at` 0 are skipped), each in the Reverted state: what is
// there is kept as found. Code and values are written with each page's protection lifted once
// (kit/patch.h), data as it stands. The first failure, or Ok; a place not written stays Reverted
// (and the registry notes it, kit/place_registry.h).
Status ApplyPlaces(Place* const* places, int count);
Status ApplyPlace(Place& place);

// Reverts each place, each in the Applied state: gives back what applying found where the extent
// holds exactly what applying made of it; else leaves it (Left), and says so once for each place with
// `consequence`. Data is given back whatever it holds. The first failure, or Ok.
Status RevertPlaces(Place* const* places, int count, const char* consequence);
Status RevertPlace(Place& place, const char* consequence);

// A place in the Left state that holds what applying found again, or the game's bytes, is reverted;
// one that holds exactly what applying made (a hooking library that took the plug-in's bytes for the
// game's gave them back) gets what was found written back. True when the place is reverted now.
bool GiveBack(Place& place);

// Another plug-in's hold on a place whose judgement did not hold, as the line on the screen names it:
// where, and the file of the module its hook leads into (empty for bytes, memory of no module, the
// game's own module, or a file whose path does not fit a Windows path).
struct HeldPlace {
    uint32_t at = 0; // 0: nothing held
    char module[kModuleNameLength] = "";
};
[[nodiscard]] HeldPlace HolderOf(const Place& place, const PlaceJudgement& judgement);

} // namespace vt
