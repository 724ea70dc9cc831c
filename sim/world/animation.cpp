/*
 * Plays the animation half of the simulated host: native functions are placed at the host's
 * routine addresses and work on records kept in host memory. A text file fills a store of blocks
 * and animations, templates are bound to store records, and starting a template on a clump creates
 * or restarts an association in that clump's linked list. The time stage then advances the lists,
 * blending, looping and freeing associations back to a shared pool. The store and the group table
 * are reached through operands inside laid host code, so whatever patches those operands redirects
 * these routines. The order is strict: animation data before binding, binding before playing. Most
 * breaches stop the process through HostCrash.
 */
#include "sim/world/animation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/host_call.h"
#include "sim/host/code_writer.h"
#include "sim/host/frame.h"
#include "sim/host/map.h"
#include "sim/host/os.h"
#include "sim/host/path.h"
#include "sim/host/routines.h"
#include "sim/world/character.h"

#define SIM_CDECL __attribute__((cdecl))
#define SIM_THISCALL __attribute__((thiscall))

namespace sim {

// Calls and last arguments as the routines below saw them. LayAnimationSystem resets the whole
// record, so counts start at zero with each laid image.
AnimLog Anim;

namespace {

using namespace anim;

// Host routines of the animation system.
constexpr Ed kLoadAnimationFile = Same(0x403A10);
constexpr Ed kModelCreateInstance = {0x4F8920, 0x4F8A00};
constexpr Ed kClumpAnimInit = Same(0x405480);
constexpr Ed kConstructArray = {0x59CCB0, 0x59CF70};
constexpr Ed kTemplateConstruct = Same(0x401460);
constexpr Ed kTemplateDestruct = Same(0x401520);
constexpr Ed kFindAnimBlock = Same(0x4034A0);
constexpr Ed kFindAnimation = Same(0x4034F0);
constexpr Ed kTemplateInit = Same(0x401560);
constexpr Ed kDestroyClump = {0x59F500, 0x59F7C0};
constexpr Ed kGroupDestruct = Same(0x4012D0);
constexpr Ed kGroupTableGlobal = {kGroupTableGlobal10, kGroupTableGlobal11};
constexpr Ed kWeaponRecordDestruct = {0x4C50A0, 0x4C5140};

// Host code that builds and destroys the group table around the patched operands.
constexpr uint32_t kBuildGroupTableCode = 0x403900;
constexpr uint32_t kDestroyGroupTableCode = 0x4033F0;

// The store: a header, then block records, then animation records.
constexpr uint32_t kMaxBlocks = 16;
constexpr uint32_t kMaxAnimations = 280;
constexpr uint32_t kNameSize = 24;
constexpr uint32_t kBlockRecordSize = 32;     // name, first animation index, animation count
constexpr uint32_t kAnimationRecordSize = 40; // name, block index, duration, marker
// The first 8 bytes hold the block count and the animation count. Animations therefore start at 8
// + 16 * 32 = 520, and the store ends at 520 + 280 * 40 = 11,720.
constexpr uint32_t kStoreBlocks = 8;
constexpr uint32_t kStoreAnimations = kStoreBlocks + kMaxBlocks * kBlockRecordSize;
constexpr uint32_t kStoreSize = kStoreAnimations + kMaxAnimations * kAnimationRecordSize; // 11,720
constexpr uint32_t kAnimationMarker = 0x4D494E41;                                         // "ANIM"

// Model description of model index 1 and the instances made of it.
constexpr uint32_t kModelDescriptionSize = 16;
constexpr uint32_t kClumpModel = 0x00; // sim: the description it was made of
constexpr uint32_t kClumpDestroyed = 0x04;

constexpr uint32_t kPoolSize = 128;

uint32_t g_hostStore;
uint32_t g_modelDescription;
uint32_t g_pool;
// Holds association start addresses, unlike a clump's list, whose links point at the link field
// inside the next association.
uint32_t g_freeList; // associations not in use, chained through their link field
uint32_t g_lastTimer;

// Aborts the process instead of returning an error, so callers rely on the condition they tested
// once they are past it.
[[noreturn]] void HostCrash(const char* what) {
    std::fprintf(stderr, "simulated host crashed: %s\n", what);
    std::abort();
}

// Copies the float's bit pattern, so a float argument can be logged exactly in an array of
// integers.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// ---- the store ----

uint32_t StoreAt(uint32_t referenceSite) {
    // A reference site is the 32-bit operand of an instruction, so reading it yields whatever
    // store address is patched in at this moment.
    return GetU32(referenceSite);
}

uint32_t StoreForLoader() {
    // The loader is a long host routine with four of the seven references.
    const uint32_t store = StoreAt(kStoreReferenceSites[3]);
    // Site 3 is the reference and sites 4 to 6 must match it. A store moved at only some of the
    // four would have the real routine mix two stores, so that stops the host.
    for (int i : {4, 5, 6})
        if (StoreAt(kStoreReferenceSites[i]) != store) HostCrash("the loader's store references disagree");
    return store;
}

uint32_t BlockRecord(uint32_t store, uint32_t i) {
    return store + kStoreBlocks + i * kBlockRecordSize;
}
uint32_t AnimationRecord(uint32_t store, uint32_t i) {
    return store + kStoreAnimations + i * kAnimationRecordSize;
}

// Compares up to 24 bytes. PutName ends a stored name after at most 23 characters, so a longer
// name never matches its own shortened record.
bool NameIs(uint32_t record, const char* name) {
    return std::strncmp(At<const char>(record), name, kNameSize) == 0;
}

// Clears the whole field first, so a shortened name still ends in a zero byte.
void PutName(uint32_t record, const std::string& name) {
    std::memset(At<void>(record), 0, kNameSize);
    std::memcpy(At<void>(record), name.data(), std::min<size_t>(name.size(), kNameSize - 1));
}

SIM_CDECL void LoadAnimationFile(const char* path) {
    // What the host does with a file it cannot open is its own and nothing to rely on: being handed
    // one (missing, a folder, unreadable) stops the simulated host.
    const std::string file = HostPath(path);
    std::error_code error;
    std::ifstream in;
    // The regular-file test comes before opening because on Linux a stream can open a folder for
    // reading without an error.
    if (std::filesystem::is_regular_file(file, error)) in.open(file);
    if (!in.is_open()) HostCrash(("the animation loader was handed a file it cannot open: " + file).c_str());
    std::string line;
    // A readable file with the wrong header is ignored: the store and the filesLoaded count stay
    // as they were.
    if (!std::getline(in, line) || line.rfind("VTANIM 1", 0) != 0) return;
    const uint32_t store = StoreForLoader();
    // Loading appends. With 2 blocks and 40 animations already stored, the next file's first block
    // becomes number 2 and its first animation number 40.
    uint32_t blocks = GetU32(store), animations = GetU32(store + 4);
    bool inBlock = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind >> name;
        if (kind == "block" && !name.empty()) {
            // A full store ends the reading, but the records taken so far are kept and counted
            // below.
            if (blocks == kMaxBlocks) break;
            const uint32_t b = BlockRecord(store, blocks++);
            PutName(b, name);
            // A block owns a consecutive run of animations: it starts at the current total and
            // grows by one with each anim line that follows. Anim lines ahead of the file's first
            // block are skipped.
            PutU32(b + kNameSize, animations);
            PutU32(b + kNameSize + 4, 0);
            inBlock = true;
        } else if (kind == "anim" && !name.empty() && inBlock) {
            if (animations == kMaxAnimations) break;
            // A line without a third word keeps 1.0, while a third word that is not a number makes
            // the extraction store 0. StepAssociations copes with a zero duration.
            float duration = 1.0f;
            words >> duration;
            const uint32_t a = AnimationRecord(store, animations++);
            PutName(a, name);
            PutU32(a + kNameSize, blocks - 1);
            PutF32(a + kNameSize + 4, duration);
            PutU32(a + kNameSize + 8, kAnimationMarker);
            const uint32_t b = BlockRecord(store, blocks - 1);
            PutU32(b + kNameSize + 4, GetU32(b + kNameSize + 4) + 1);
        }
    }
    // The totals are written back only here, so the header does not count the new records while
    // the file is being read.
    PutU32(store, blocks);
    PutU32(store + 4, animations);
    ++Anim.filesLoaded;
}

// Reads the store through site 1, as FindAnimation does through site 2 and TemplateInit through
// site 0. A site left unpatched thus shows up as a failed look-up in the old store. The first of
// equal names wins, and 0 means not found.
SIM_CDECL uint32_t FindAnimBlock(const char* name) {
    const uint32_t store = StoreAt(kStoreReferenceSites[1]);
    for (uint32_t i = 0; i < GetU32(store); ++i)
        if (NameIs(BlockRecord(store, i), name)) return BlockRecord(store, i);
    return 0;
}

SIM_CDECL uint32_t FindAnimation(const char* name, uint32_t block) {
    const uint32_t store = StoreAt(kStoreReferenceSites[2]);
    if (block == 0) HostCrash("animation looked up in no block");
    // The block record gives the range to search: first index 40 and count 32 cover records 40 to
    // 71, so equal names in other blocks are not seen.
    const uint32_t first = GetU32(block + kNameSize), count = GetU32(block + kNameSize + 4);
    for (uint32_t i = first; i < first + count; ++i)
        if (NameIs(AnimationRecord(store, i), name)) return AnimationRecord(store, i);
    return 0;
}

// ---- the group table ----

SIM_CDECL void BuildGroupTableImpl(uint32_t size, uint32_t count) {
    if (GetU32(kGroupTableGlobal()) != 0) return; // built once
    if (8 + 8 * count > size) HostCrash("group table larger than its allocation");
    const uint32_t block = AllocData(size, 8);
    PutU32(block, count);
    PutU32(kGroupTableGlobal(), block + 8);
}

// Runs the destructor, whose address is an operand of the laid code, on each 8-byte entry in
// ascending order. Clearing the global makes a second call do nothing and lets the builder run
// again.
SIM_CDECL void DestroyGroupTableImpl(uint32_t destructor) {
    const uint32_t table = GetU32(kGroupTableGlobal());
    if (table == 0) return;
    const uint32_t count = GetU32(table - 8);
    for (uint32_t i = 0; i < count; ++i)
        vt::CallThis<void>(destructor, At<void>(table + 8 * i));
    PutU32(kGroupTableGlobal(), 0);
}

SIM_THISCALL void GroupDestruct(void* entry) {
    ++Anim.groupDestructs;
    Anim.lastGroupDestructed = Addr(entry);
}

// ---- models and templates ----

SIM_THISCALL uint32_t ModelCreateInstance(void* description) {
    ++Anim.instancesCreated;
    const uint32_t clump = AllocData(kClumpSize, 16);
    PutU32(clump + kClumpModel, Addr(description));
    return clump;
}

SIM_CDECL void ClumpAnimInit(uint32_t clump) {
    ++Anim.clumpAnimInits;
    NewAnimData(clump);
}

// Only marks the instance, so its memory can still be read afterwards.
SIM_CDECL void DestroyClump(uint32_t clump) {
    ++Anim.instancesDestroyed;
    PutU32(clump + kClumpDestroyed, 1);
}

// The caller supplies the memory, which must hold 8 + count * size bytes. The count and element
// size go in front, and the returned address is that of the first element, not of the block.
SIM_CDECL uint32_t ConstructArray(uint32_t block, uint32_t constructor, uint32_t destructor, uint32_t size,
                                  uint32_t count) {
    (void)destructor;
    PutU32(block, count);
    PutU32(block + 4, size);
    for (uint32_t i = 0; i < count; ++i)
        vt::CallThis<void>(constructor, At<void>(block + 8 + i * size));
    return block + 8;
}

SIM_THISCALL void TemplateConstruct(void* t) {
    ++Anim.templatesConstructed;
    // Zeroing leaves the animation field 0, which TemplateFor takes as unbound.
    std::memset(t, 0, kTemplateSize);
    PutU32(Addr(t) + kTemplateState, kTemplateConstructed);
}

SIM_THISCALL void TemplateDestruct(void* t) {
    // The counter is tested before it is raised, so only the first destruction sets the first
    // address. First and last together show the order in which an array was torn down.
    if (Anim.templatesDestroyed++ == 0) Anim.firstTemplateDestroyed = Addr(t);
    Anim.lastTemplateDestroyed = Addr(t);
    // The changed state makes later binding or playing of this template stop the host.
    PutU32(Addr(t) + kTemplateState, kTemplateDestroyed);
}

SIM_THISCALL void TemplateInit(void* t, uint32_t clump, uint32_t animation) {
    if (GetU32(Addr(t) + kTemplateState) != kTemplateConstructed)
        HostCrash("binding an unconstructed template");
    if (clump == 0 || AnimData(clump) == 0) HostCrash("binding to an instance without animation data");
    const uint32_t store = StoreAt(kStoreReferenceSites[0]);
    // The range test catches records of another store, such as the old one after a move. The
    // marker test catches addresses inside the store that are not the start of a filled record.
    if (animation < store + kStoreAnimations || animation >= store + kStoreSize ||
        GetU32(animation + kNameSize + 8) != kAnimationMarker)
        HostCrash("binding an animation that is not in the store");
    ++Anim.templatesBound;
    PutU32(Addr(t) + kTemplateAnimation, animation);
    PutU32(Addr(t) + kTemplateClump, clump);
}

SIM_THISCALL void WeaponRecordDestruct(void* record) {
    ++Anim.weaponRecordDestructs;
    Anim.lastWeaponRecordDestructed = Addr(record);
}

// ---- associations ----

uint32_t ListHead(uint32_t clump) {
    const uint32_t data = AnimData(clump);
    if (data == 0) HostCrash("animation on an instance without animation data");
    return data + kAnimDataAssociations;
}

// Takes an association from the pool and puts it at the head of the clump's list. An empty pool
// stops the host.
uint32_t NewAssociation(uint32_t clump) {
    if (g_freeList == 0) HostCrash("out of associations");
    const uint32_t a = g_freeList;
    // The next free entry must be read before the memset wipes the link field it is kept in.
    g_freeList = GetU32(a + kAssocLink);
    std::memset(At<void>(a), 0, kAssocSize);
    const uint32_t head = ListHead(clump);
    PutU32(a + kAssocLink, GetU32(head));
    // List links hold the address of the next association's link field, which is why the walkers
    // subtract kAssocLink.
    PutU32(head, a + kAssocLink);
    return a;
}

// Overwrites the link field and does not touch the clump's list. The caller must have read the
// next link and must detach the association itself.
void Release(uint32_t a) {
    PutU32(a + kAssocLink, g_freeList);
    g_freeList = a;
}

// The template of (group, id), or 0 for the host's own groups, which are not modelled.
uint32_t TemplateFor(int32_t group, int32_t id) {
    const uint32_t table = GetU32(kGroupTableGlobal());
    if (table == 0) HostCrash("animation started before the group table exists");
    // The negative test comes first, since the cast would turn -1 into a huge index. The count
    // lies 8 bytes before entry 0.
    if (group < 0 || static_cast<uint32_t>(group) >= GetU32(table - 8))
        HostCrash("animation of a group that does not exist");
    const uint32_t entry = table + 8 * static_cast<uint32_t>(group);
    const uint32_t entries = GetU32(entry);
    if (entries == 0) {
        // Group 25 must have been filled before it is played; other empty groups count as the
        // host's own and return 0.
        if (group == 25) HostCrash("animation of an empty group 25");
        return 0;
    }
    if (id < 0 || static_cast<uint32_t>(id) >= GetU32(entry + 4)) HostCrash("animation id beyond its group");
    const uint32_t t = entries + static_cast<uint32_t>(id) * kTemplateSize;
    // A template that was never constructed, was already destroyed, or has no animation bound
    // stops the host here rather than giving Start a bad duration address.
    if (GetU32(t + kTemplateState) != kTemplateConstructed || GetU32(t + kTemplateAnimation) == 0)
        HostCrash("an unbound animation is played");
    return t;
}

uint32_t Start(uint32_t clump, int32_t group, int32_t id, float amount, float delta) {
    const uint32_t t = TemplateFor(group, id);
    // An association with the same id is restarted in place and keeps its position in the list, so
    // Start leaves no second entry for an id.
    uint32_t a = AssociationById(clump, id);
    if (a == 0) a = NewAssociation(clump);
    PutU32(a + kAssocTemplate, t);
    PutU32(a + kAssocGroup, static_cast<uint32_t>(group));
    PutF32(a + kAssocTime, 0.0f);
    PutF32(a + kAssocBlendAmount, amount);
    PutF32(a + kAssocBlendDelta, delta);
    PutU32(a + kAssocAnimId, static_cast<uint32_t>(id));
    if (t != 0) {
        PutU32(a + kAssocFlags, GetU32(t + kTemplateFlags));
        // The duration sits behind the name and block index of the animation record, at offset 24
        // + 4 = 28.
        PutF32(a + kAssocDuration, GetF32(GetU32(t + kTemplateAnimation) + kNameSize + 4));
    } else {
        // Groups without templates get invented values: low ids loop for one second, and the
        // others are half-second partial animations that fade once they end.
        PutU32(a + kAssocFlags, id < kHostFirstPartialId ? kFlagLoop : kFlagPartial | kFlagFadeAtEnd);
        PutF32(a + kAssocDuration, id < kHostFirstPartialId ? 1.0f : 0.5f);
    }
    return a;
}

SIM_CDECL uint32_t AddAnimation(uint32_t clump, int32_t group, int32_t id) {
    ++Anim.addCalls;
    Anim.lastAdd[0] = clump, Anim.lastAdd[1] = static_cast<uint32_t>(group),
    Anim.lastAdd[2] = static_cast<uint32_t>(id);
    Routines.addAnimation.count++;
    // Added at full strength with no blending, and unlike HostBlend this leaves the clump's other
    // animations as they are.
    return Start(clump, group, id, 1.0f, 0.0f);
}

SIM_CDECL uint32_t BlendAnimation(uint32_t clump, int32_t group, int32_t id, float delta) {
    ++Anim.blendCalls;
    Anim.lastBlend[0] = clump, Anim.lastBlend[1] = static_cast<uint32_t>(group);
    Anim.lastBlend[2] = static_cast<uint32_t>(id), Anim.lastBlend[3] = Bits(delta);
    Routines.blendAnimation.count++;
    return HostBlend(clump, group, id, delta);
}

} // namespace

// Does the blending without touching the call counters, which only BlendAnimation raises.
uint32_t HostBlend(uint32_t clump, int32_t group, int32_t id, float delta) {
    // Matched by id alone: an association already running under this id keeps its group, template
    // and time, and only its blending changes.
    const uint32_t existing = AssociationById(clump, id);
    if (existing != 0) {
        PutF32(existing + kAssocBlendDelta, delta);
        // Without clearing the ending flag, an association that was fading out would still be
        // released if its amount reached 0.
        PutU32(existing + kAssocFlags, GetU32(existing + kAssocFlags) & ~kFlagEnding);
        return existing;
    }
    // Starts at strength 0 and rises by delta per second, so a delta of 4 reaches full strength
    // after 0.25 s.
    const uint32_t a = Start(clump, group, id, 0.0f, delta);
    // A full-body animation blended in fades the other full-body ones out.
    if ((GetU32(a + kAssocFlags) & kFlagPartial) == 0)
        for (uint32_t o = FirstAssociation(clump); o != 0; o = NextAssociation(o))
            if (o != a && (GetU32(o + kAssocFlags) & kFlagPartial) == 0) {
                // The absolute value makes the others fade even when delta is negative. The ending
                // flag is what lets StepAssociations release them at 0; a delta of 0 leaves their
                // strength unchanged.
                PutF32(o + kAssocBlendDelta, -std::fabs(delta));
                PutU32(o + kAssocFlags, GetU32(o + kAssocFlags) | kFlagEnding);
            }
    return a;
}

namespace {

SIM_CDECL uint32_t GetAssociation(uint32_t clump, int32_t id) {
    ++Anim.getCalls;
    Anim.lastGet[0] = clump, Anim.lastGet[1] = static_cast<uint32_t>(id);
    Routines.getAssociation.count++;
    return AssociationById(clump, id);
}

// The host's own look-ups of partial associations, which the plug-in answers in their place at their
// sites. They answer as a game's routines might, by rules of their own that are not the plug-in's: the
// strongest keeps the last of equal blend amounts and counts custom ids too, and the position counts
// partial associations only.
SIM_CDECL uint32_t StrongestPartial(uint32_t clump) {
    Routines.strongestPartial.count++;
    // Stays 0 when there is no partial association or all of them have zero strength.
    uint32_t best = 0;
    float amount = 0.0f;
    for (uint32_t a = FirstAssociation(clump); a != 0; a = NextAssociation(a))
        if ((GetU32(a + kAssocFlags) & kFlagPartial) && GetF32(a + kAssocBlendAmount) > 0.0f &&
            GetF32(a + kAssocBlendAmount) >= amount)
            best = a, amount = GetF32(a + kAssocBlendAmount);
    return best;
}

// Counts from the head of the list, starting at 0. A negative or too large n returns 0.
SIM_CDECL uint32_t PartialAt(uint32_t clump, int32_t n) {
    Routines.partialAt.count++;
    int i = 0;
    for (uint32_t a = FirstAssociation(clump); a != 0; a = NextAssociation(a))
        if (GetU32(a + kAssocFlags) & kFlagPartial) {
            if (i == n) return a;
            ++i;
        }
    return 0;
}

// The host's animation set-up: builds its group table (once) before the plug-in's handler runs.
SIM_CDECL void AnimSetup() {
    ++Routines.animSetup.count;
    // Goes through the laid code rather than calling the function directly, so the count and size
    // are the operands as patched by then.
    vt::CallCdecl<void>(kBuildGroupTableCode);
}

// The host's clock goes back when it loads a saved game: the animations then stand still for that
// frame.
void StepBoth() {
    const uint32_t now = GetU32(map::kTimerMs());
    // The unsigned difference read as signed handles both cases: a clock wrapping from 0xFFFFFFF0
    // to 0x10 gives 32 ms, while one going back from 5000 to 2000 gives -3000 and so a step of 0.
    const int32_t elapsedMs = static_cast<int32_t>(now - g_lastTimer);
    const float seconds = elapsedMs < 0 ? 0.0f : static_cast<float>(elapsedMs) / 1000.0f;
    // Updated even when the clock went back, so the next frame is measured from the new time.
    g_lastTimer = now;
    for (uint32_t clump : {World.playerClump, World.otherClump})
        if (clump != 0) StepAssociations(clump, seconds);
}
SIM_STAGE(Time, 50, StepBoth);

// ---- laying ----

void LayStoreReference(uint32_t site, uint32_t store) {
    // The site names the operand, so the instruction starts one byte earlier: one opcode byte plus
    // four bytes of store address make the 5 claimed.
    Claim(site - 1, 5, "animation store reference");
    CodeWriter w{site - 1};
    w.MovEax(store);
}

// Lays the code, tables and pool the routines depend on. The sizes and operand positions must
// match what is patched later, so bytes cannot be added or moved freely.
void LayAnimationSystem() {
    Anim = {};
    g_lastTimer = 0;
    Claim(kGroupTableGlobal(), 4, "group table global");
    PutU32(kGroupTableGlobal(), 0);

    // The table builder: push count (imm8 at 0x403903), push size (imm32 at 0x403911), call.
    Claim(kBuildGroupTableCode, 0x1E, "group table builder");
    CodeWriter b{kBuildGroupTableCode};
    // The count is a signed 8-bit operand, so it must stay below 128 to reach the builder as a
    // positive number.
    b.Bytes({0x90, 0x90, 0x6A, kHostGroupCount});
    // Pads up to the byte before the size operand, so that the operand lands exactly on
    // kGroupTableSizeSite.
    while (b.at < kGroupTableSizeSite - 1)
        b.Bytes({0x90});
    b.Bytes({0x68});
    b.Word(8 + 8 * kHostGroupCount);
    // The count was pushed first and the size last, which under cdecl makes size the first
    // parameter of BuildGroupTableImpl.
    b.Call(
        PlaceRoutineAnywhere(reinterpret_cast<const void*>(&BuildGroupTableImpl), "group table allocation"));
    b.Bytes({0x83, 0xC4, 0x08, 0xC3});

    // The table destroyer: mov eax, destructor (imm32 at 0x4033F2); push eax; call.
    Claim(kDestroyGroupTableCode, 0x10, "group table destroyer");
    CodeWriter d{kDestroyGroupTableCode};
    // This one byte of padding and the opcode put the destructor operand at 0x4033F0 + 2.
    d.Bytes({0x90});
    d.MovEax(kGroupDestruct());
    d.Bytes({0x50});
    d.Call(
        PlaceRoutineAnywhere(reinterpret_cast<const void*>(&DestroyGroupTableImpl), "group table release"));
    d.Bytes({0x83, 0xC4, 0x04, 0xC3});

    g_hostStore = AllocData(kStoreSize, 16);
    // All reference sites start out naming the host's own store, so AnimationStore finds them in
    // agreement until one is changed.
    for (uint32_t site : kStoreReferenceSites)
        LayStoreReference(site, g_hostStore);

    // Model index 1, a character model (the table itself is laid by the models module).
    g_modelDescription = AllocData(kModelDescriptionSize, 16);
    PutU32(g_modelDescription, 1);
    // Entries are 4 bytes wide, so index 1 is at offset 4.
    PutU32(map::kModelInfoTable + 4, g_modelDescription);

    g_pool = AllocData(kPoolSize * kAssocSize, 16);
    g_freeList = 0;
    // Counts down because Release pushes on the front: entry 0 ends up first and the pool is
    // handed out in ascending order.
    for (uint32_t i = kPoolSize; i-- > 0;)
        Release(g_pool + i * kAssocSize);

    struct R {
        Ed at;
        const void* fn;
        const char* name;
    };
    const R routines[] = {
        {kLoadAnimationFile, reinterpret_cast<const void*>(&LoadAnimationFile), "load animation file"},
        {kModelCreateInstance, reinterpret_cast<const void*>(&ModelCreateInstance), "model create instance"},
        {kClumpAnimInit, reinterpret_cast<const void*>(&ClumpAnimInit), "clump animation init"},
        {kConstructArray, reinterpret_cast<const void*>(&ConstructArray), "construct array"},
        {kTemplateConstruct, reinterpret_cast<const void*>(&TemplateConstruct), "template construct"},
        {kTemplateDestruct, reinterpret_cast<const void*>(&TemplateDestruct), "template destruct"},
        {kFindAnimBlock, reinterpret_cast<const void*>(&FindAnimBlock), "find animation block"},
        {kFindAnimation, reinterpret_cast<const void*>(&FindAnimation), "find animation"},
        {kTemplateInit, reinterpret_cast<const void*>(&TemplateInit), "template init"},
        {kDestroyClump, reinterpret_cast<const void*>(&DestroyClump), "destroy clump"},
        {kGroupDestruct, reinterpret_cast<const void*>(&GroupDestruct), "group destruct"},
        {kWeaponRecordDestruct, reinterpret_cast<const void*>(&WeaponRecordDestruct),
         "weapon record destruct"},
        {map::kAddAnimation, reinterpret_cast<const void*>(&AddAnimation), "add animation"},
        {map::kBlendAnimation, reinterpret_cast<const void*>(&BlendAnimation), "blend animation"},
        {map::kGetAssociation, reinterpret_cast<const void*>(&GetAssociation), "get association"},
        {map::kAnimSetup, reinterpret_cast<const void*>(&AnimSetup), "animation set-up"},
        {map::kStrongestPartial, reinterpret_cast<const void*>(&StrongestPartial), "strongest partial"},
        {map::kPartialAt, reinterpret_cast<const void*>(&PartialAt), "partial at"},
    };
    for (const R& r : routines)
        PlaceRoutine(r.at(), r.fn, r.name);
}

SIM_LAYER(40, LayAnimationSystem);

} // namespace

uint32_t GroupTable() {
    return GetU32(kGroupTableGlobal());
}
uint32_t GroupTableCount() {
    // Without a table there is no header to read, so the count is 0.
    return GroupTable() == 0 ? 0 : GetU32(GroupTable() - 8);
}
void BuildGroupTable() {
    vt::CallCdecl<void>(kBuildGroupTableCode);
}
void DestroyGroupTable() {
    vt::CallCdecl<void>(kDestroyGroupTableCode);
}

// Returns 0 when the sites disagree, so a store moved only in part is not reported as either one.
uint32_t AnimationStore() {
    const uint32_t store = StoreAt(kStoreReferenceSites[0]);
    for (uint32_t site : kStoreReferenceSites)
        if (StoreAt(site) != store) return 0;
    return store;
}
uint32_t HostOwnAnimationStore() {
    // Stays the store laid at the start, even after the sites have been pointed elsewhere.
    return g_hostStore;
}
uint32_t FindBlock(const char* name) {
    return FindAnimBlock(name);
}
uint32_t FindAnimationIn(const char* name, uint32_t block) {
    return FindAnimation(name, block);
}

// Writes the text format LoadAnimationFile reads, replacing an earlier file. A skipName equal to
// one of the names leaves that animation out; null leaves out none. A blockName with a space would
// be read back only up to the space.
void WriteTestAnimationFile(const char* skipName, const char* blockName) {
    static const char* const kNames[32] = {
        "idle_pistol",    "idle_uzi",       "idle_shotgun",  "idle_ak",    "idle_m16",      "idle_sniper",
        "idle_rpg",       "idle_flame",     "idle_grenade",  "idle_bat",   "sprint_pistol", "sprint_uzi",
        "sprint_grenade", "fire_pistol",    "reload_pistol", "fire_uzi",   "reload_uzi",    "fire_shotgun",
        "fire_ak",        "reload_ak",      "fire_m16",      "reload_m16", "fire_flame",    "grenade_start",
        "grenade_throw",  "grenade_throwu", "detonator",     "bat_hit",    "bat_hit_floor", "punch_right",
        "punch_run",      "punch_left"};
    MakeFolder("ANIM");
    std::ofstream out("ANIM/FPS.IFP", std::ios::trunc | std::ios::binary); // the same bytes on every system
    out << "VTANIM 1\nblock " << blockName << "\n";
    for (const char* n : kNames)
        if (skipName == nullptr || std::strcmp(n, skipName) != 0)
            out << "anim " << n << " "
                << (std::strncmp(n, "idle", 4) == 0 || std::strncmp(n, "sprint", 6) == 0 ? 2.0 : 0.5) << "\n";
}

uint32_t FirstAssociation(uint32_t clump) {
    const uint32_t link = GetU32(ListHead(clump));
    return link == 0 ? 0 : link - kAssocLink;
}
uint32_t NextAssociation(uint32_t a) {
    const uint32_t link = GetU32(a + kAssocLink);
    return link == 0 ? 0 : link - kAssocLink;
}
// Returns the first match from the head, or 0 when the id is not in the list.
uint32_t AssociationById(uint32_t clump, int32_t id) {
    for (uint32_t a = FirstAssociation(clump); a != 0; a = NextAssociation(a))
        if (static_cast<int32_t>(GetU32(a + kAssocAnimId)) == id) return a;
    return 0;
}
int AssociationCount(uint32_t clump) {
    int n = 0;
    for (uint32_t a = FirstAssociation(clump); a != 0; a = NextAssociation(a))
        ++n;
    return n;
}

// Unlike Start, this does not look for an existing association with the id, so duplicates are
// possible. Group, template and time stay 0, and the duration is fixed at 1 s.
uint32_t AppendAssociation(uint32_t clump, int32_t id, uint32_t flags, float amount, float delta) {
    // New associations go to the head; a fixture wants list order = call order, so walk to the end.
    uint32_t last = 0;
    for (uint32_t a = FirstAssociation(clump); a != 0; a = NextAssociation(a))
        last = a;
    if (g_freeList == 0) HostCrash("out of associations");
    const uint32_t a = g_freeList;
    g_freeList = GetU32(a + kAssocLink);
    std::memset(At<void>(a), 0, kAssocSize);
    // An empty list has no last association, so the clump's head cell takes the link instead.
    PutU32(last == 0 ? ListHead(clump) : last + kAssocLink, a + kAssocLink);
    PutU32(a + kAssocAnimId, static_cast<uint32_t>(id));
    PutU32(a + kAssocFlags, flags);
    PutF32(a + kAssocBlendAmount, amount);
    PutF32(a + kAssocBlendDelta, delta);
    PutF32(a + kAssocDuration, 1.0f);
    return a;
}

void ClearAssociations(uint32_t clump) {
    const uint32_t head = ListHead(clump);
    for (uint32_t a = FirstAssociation(clump); a != 0;) {
        // Read before Release, which reuses the link field for the free list.
        const uint32_t next = NextAssociation(a);
        Release(a);
        a = next;
    }
    PutU32(head, 0);
}

// Advances each association by the given time: strength first, then removal, then playing time.
void StepAssociations(uint32_t clump, float seconds) {
    // Address of the cell that points at the current association, either the head or the link of
    // the last one kept. Removal writes the successor there, so no back links are needed.
    uint32_t prevLink = ListHead(clump);
    for (uint32_t a = FirstAssociation(clump); a != 0;) {
        const uint32_t next = NextAssociation(a);
        uint32_t flags = GetU32(a + kAssocFlags);
        float amount = GetF32(a + kAssocBlendAmount) + GetF32(a + kAssocBlendDelta) * seconds;
        if (amount >= 1.0f) {
            amount = 1.0f;
            // A rising blend stops at 1, while a negative delta is kept so the fade goes on in the
            // next step.
            if (GetF32(a + kAssocBlendDelta) > 0.0f) PutF32(a + kAssocBlendDelta, 0.0f);
        }
        if (amount <= 0.0f) amount = 0.0f;
        PutF32(a + kAssocBlendAmount, amount);
        // The exact comparison works because the amount was clamped to 0 above. An association at
        // 0 without the ending flag stays in the list.
        if (amount == 0.0f && (flags & kFlagEnding)) {
            PutU32(prevLink, GetU32(a + kAssocLink));
            Release(a);
            a = next;
            continue;
        }
        const float duration = GetF32(a + kAssocDuration);
        float time = GetF32(a + kAssocTime) + seconds;
        if (time >= duration) {
            if (flags & kFlagLoop) {
                // A step longer than the animation wraps properly: time 2.5 with duration 1
                // becomes 0.5. The test for zero avoids the NaN that fmod gives for a zero
                // divisor.
                time = duration > 0.0f ? std::fmod(time, duration) : 0.0f;
            } else {
                time = duration;
                // The fade is started once, and an association already ending keeps the delta it
                // was given. Strength was computed above, so the fade shows from the next step.
                if ((flags & kFlagFadeAtEnd) && !(flags & kFlagEnding)) {
                    PutF32(a + kAssocBlendDelta, kEndFadeDelta);
                    flags |= kFlagEnding;
                    PutU32(a + kAssocFlags, flags);
                }
            }
        }
        PutF32(a + kAssocTime, time);
        // Moves on only past associations that stay; after a removal the same cell already points
        // at the next one.
        prevLink = a + kAssocLink;
        a = next;
    }
}

void SetCharacterModelDescribed(bool described) {
    // Only the table entry is cleared. The description itself remains, so it can be put back
    // later.
    PutU32(map::kModelInfoTable + 4, described ? g_modelDescription : 0);
}

} // namespace sim
