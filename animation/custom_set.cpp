#include "animation/custom_set.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "kit/host_address.h"
#include "kit/host_animation.h"
#include "kit/host_call.h"
#include "kit/host_models.h"
#include "kit/log.h"
#include "kit/other_plugins.h"
#include "kit/patch.h"
#include "kit/place.h"
#include "kit/place_log.h"
#include "kit/place_registry.h"
#include "platform/winapi.h"

namespace vt {

const char* const CustomAnimNames[kCustomAnimCount] = {
    "idle_pistol",    "idle_uzi",       "idle_shotgun",  "idle_ak",    "idle_m16",      "idle_sniper",
    "idle_rpg",       "idle_flame",     "idle_grenade",  "idle_bat",   "sprint_pistol", "sprint_uzi",
    "sprint_grenade", "fire_pistol",    "reload_pistol", "fire_uzi",   "reload_uzi",    "fire_shotgun",
    "fire_ak",        "reload_ak",      "fire_m16",      "reload_m16", "fire_flame",    "grenade_start",
    "grenade_throw",  "grenade_throwu", "detonator",     "bat_hit",    "bat_hit_floor", "punch_right",
    "punch_run",      "punch_left"};

alignas(16) uint8_t AnimationStoreBlock[kAnimationStoreSize];
CustomAnimSetState CustomAnimSet;

namespace {

constexpr uint32_t kCustomGroupOffset = CustomAnimGroup * kGroupEntrySize; // 200

// What start-up writes at the places of kit/host_animation.h: room for group 25.
constexpr uint8_t kGroupCountValue = CustomAnimGroup + 1;                      // 26
constexpr uint32_t kGroupTableSizeValue = GroupTableSize(CustomAnimGroup + 1); // 216

const char kAnimationFile[] = "ANIM\\FPS.IFP";
const char kAnimationBlock[] = "fps";

uint32_t GroupTable() {
    return ReadHost<uint32_t>(kHostAnimGroupTable.Address());
}

// Whether the animation file is there to be read, as a file, under the path the host's loader is
// given, from the working folder. What the host's loader does with a file it cannot open is not
// ours to rely on, so it is only ever handed one it can.
bool AnimationFileReadable() {
    const HANDLE file = CreateFileA(kAnimationFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Why a set-up did not build the set, as a line of the log (`why` formatted as printf does).
__attribute__((format(printf, 1, 2))) void LogNotBuilt(const char* why, ...) {
    char text[160];
    va_list arguments;
    va_start(arguments, why);
    std::vsnprintf(text, sizeof text, why, arguments);
    va_end(arguments);
    LogLine("first-person animations not loaded: %s; the game's own animations will play", text);
}

int32_t FlagsFor(int32_t id) {
    return id < kActionAnimFirst ? kStanceAnimFlags : kActionAnimFlags;
}

} // namespace

namespace {

// A 32-bit immediate of the host's code, the host's value there known here or not (then `host` 0).
constexpr PlaceDeclaration RoomValue(HostAddress site, uint8_t length, uint32_t host, uint32_t applied) {
    PlaceDeclaration p;
    p.site = site;
    p.kind = PlaceKind::Value;
    p.length = length;
    if (host != 0) {
        p.hostCount = length;
        p.apply = ApplyKind::Bytes;
        p.applyCount = length;
        for (uint8_t i = 0; i < length; ++i) {
            p.host[i] = static_cast<uint8_t>(host >> (8 * i));
            p.bytes[i] = static_cast<uint8_t>(applied >> (8 * i));
        }
    }
    return p;
}

constexpr int kDestructorPlace = 2;
constexpr int kFirstStorePlace = 3;

} // namespace

// The count and the size first, then the destructor, then the store's references: the destructor
// and the store are the host's own addresses, judged where the room is installed.
constinit const PlaceDeclaration kAnimationRoom[kAnimationRoomPlaces] = {
    RoomValue(kGroupCountSite, 1, kHostGroupCount, kGroupCountValue),
    RoomValue(kGroupTableSizeSite, 4, GroupTableSize(kHostGroupCount), kGroupTableSizeValue),
    RoomValue(kGroupDestructorSite, 4, 0, 0),
    RoomValue(kStoreReferenceSites[0], 4, 0, 0),
    RoomValue(kStoreReferenceSites[1], 4, 0, 0),
    RoomValue(kStoreReferenceSites[2], 4, 0, 0),
    RoomValue(kStoreReferenceSites[3], 4, 0, 0),
    RoomValue(kStoreReferenceSites[4], 4, 0, 0),
    RoomValue(kStoreReferenceSites[5], 4, 0, 0),
    RoomValue(kStoreReferenceSites[6], 4, 0, 0),
};
static_assert(kFirstStorePlace + kStoreReferenceCount == kAnimationRoomPlaces);

namespace {

// The first place of the room that does not hold the host's own value, and what was expected there
// (nothing when the value itself is not known here); -1 when all do. The store's seven references
// hold one address, inside the host's module (the host's store is its own data).
int ChangedRoomPlace(Place* const (&room)[kAnimationRoomPlaces], uint32_t& expected) {
    for (int i = 0; i < kDestructorPlace; ++i)
        if (Judge(*room[i]).verdict != PlaceVerdict::Holds) return i;
    expected = kHostGroupDestruct.Address();
    if (ReadHost<uint32_t>(room[kDestructorPlace]->at) != expected) return kDestructorPlace;
    expected = 0;
    const uint32_t store = ReadHost<uint32_t>(room[kFirstStorePlace]->at);
    if (!InHostModule(store)) return kFirstStorePlace;
    expected = store;
    for (int i = kFirstStorePlace; i < kAnimationRoomPlaces; ++i)
        if (ReadHost<uint32_t>(room[i]->at) != store) return i;
    return -1;
}

} // namespace

Status InstallAnimationRoom() {
    Place* room[kAnimationRoomPlaces];
    for (int i = 0; i < kAnimationRoomPlaces; ++i) {
        room[i] = PlaceFor(kAnimationRoom[i]);
        if (room[i] == nullptr) return Status::Ok; // an edition without the room: nothing of it is written
    }
    uint32_t expected = 0;
    if (const int changed = ChangedRoomPlace(room, expected); changed >= 0) {
        const Place& p = *room[changed];
        const uint8_t* known = p.hostCount > 0 ? p.host : reinterpret_cast<const uint8_t*>(&expected);
        LogChangedBytes(p.at, Judge(*room[changed]).found, p.length,
                        p.hostCount > 0 || expected != 0 ? known : nullptr,
                        "left alone, so the first-person animations are not loaded");
        CustomAnimSet.room = AnimRoom::ChangedByAnotherPlugin;
        return Status::Ok;
    }
    const uint32_t destructor = AddressOf(&DestroyAnimGroup);
    SetApplied(*room[kDestructorPlace], &destructor, sizeof destructor);
    const uint32_t store = AddressOf(AnimationStoreBlock);
    for (int i = kFirstStorePlace; i < kAnimationRoomPlaces; ++i)
        SetApplied(*room[i], &store, sizeof store);
    const Status s = ApplyPlaces(room, kAnimationRoomPlaces);
    CustomAnimSet.room = s == Status::Ok ? AnimRoom::Made : AnimRoom::NotMade;
    if (s == Status::Ok) return s;
    // All of it or none: a room made only in part would have the host build a group table the rest
    // of it does not match. What was written is given back; start-up stops at the place not written.
    const uint32_t refused = LastRefusedWrite();
    Place* written[kAnimationRoomPlaces] = {};
    for (int i = 0; i < kAnimationRoomPlaces; ++i)
        if (room[i]->state == PlaceState::Applied) written[i] = room[i];
    (void)RevertPlaces(written, kAnimationRoomPlaces,
                       "left as it is, so the first-person animations are not loaded");
    NoteRefusedWrite(refused);
    return s;
}

namespace {

// The group table the set goes into, once the host has built it with room for group 25 and before the
// set is in it; 0 when the set is not to be built now (said in the log, but for a set already built).
uint32_t GroupTableForTheSet() {
    if (CustomAnimSet.room != AnimRoom::Made) {
        LogNotBuilt(CustomAnimSet.room == AnimRoom::ChangedByAnotherPlugin
                        ? "another plug-in changed the game's animation tables"
                        : "start-up could not make room for them in the game's animation tables");
        return 0;
    }
    // Another plug-in loaded later may have changed the table's operands since: group 25 must still
    // be one the host builds and counts, or entry 25 lies past the table.
    if (ReadHost<uint8_t>(kGroupCountSite.Translate()) < kGroupCountValue ||
        ReadHost<uint32_t>(kGroupTableSizeSite.Translate()) < kGroupTableSizeValue) {
        LogNotBuilt("another plug-in made the game's animation group table smaller");
        return 0;
    }
    const uint32_t table = GroupTable();
    if (table == 0) {
        LogNotBuilt("the game has not set up its animations");
        return 0;
    }
    // Built once per group table: a second set-up call finds entry 25 filled and leaves it.
    if (HostField<uint32_t>(table, kCustomGroupOffset + kGroupEntries) != 0) return 0;
    return table;
}

// The host loads the animation file into its store.
bool LoadAnimationFile() {
    if (!AnimationFileReadable()) {
        LogNotBuilt("%s is missing or cannot be read", kAnimationFile);
        return false;
    }
    CallCdecl<void>(kHostLoadAnimationFile.Address(), kAnimationFile);
    return true;
}

// The model description of the character model whose skeleton the set is bound to; 0 without one.
uint32_t SkeletonModel() {
    const uint32_t model = ModelDescription(kSkeletonModelIndex);
    if (model == 0) LogNotBuilt("the game has not loaded its character model");
    return model;
}

// The block "fps" of the loaded file, and in it each of the set's animations, in id order; false when
// any of them is missing.
bool FindCustomAnimations(uint32_t (&animations)[kCustomAnimCount]) {
    const uint32_t block = CallCdecl<uint32_t>(kHostFindAnimBlock.Address(), kAnimationBlock);
    if (block == 0) {
        LogNotBuilt("%s is no first-person animation file (it has no set named \"%s\")", kAnimationFile,
                    kAnimationBlock);
        return false;
    }
    for (int k = 0; k < kCustomAnimCount; ++k) {
        animations[k] = CallCdecl<uint32_t>(kHostFindAnimation.Address(), CustomAnimNames[k], block);
        if (animations[k] == 0) {
            LogNotBuilt("%s lacks the animation \"%s\"", kAnimationFile, CustomAnimNames[k]);
            return false;
        }
    }
    return true;
}

// A model instance of that model, ready for animation blending: what the set is bound with.
uint32_t CreateSkeletonInstance(uint32_t model) {
    const uint32_t clump =
        CallThis<uint32_t>(kHostModelCreateInstance.Address(), reinterpret_cast<void*>(model));
    CallCdecl<void>(kHostClumpAnimInit.Address(), clump);
    return clump;
}

// The entry array of group 25, constructed by the host in the plug-in's own block and stored in entry
// 25 of the table with its count; false when the block could not be allocated.
bool ConstructCustomGroup(uint32_t table, uint32_t& entries) {
    void* storage = std::malloc(kCustomGroupBlockSize);
    if (storage == nullptr) {
        LogNotBuilt("not enough memory");
        return false;
    }
    entries = CallCdecl<uint32_t>(kHostConstructArray.Address(), storage, kHostTemplateConstruct.Address(),
                                  kHostTemplateDestruct.Address(), kTemplateSize, kCustomGroupEntries);
    HostField<uint32_t>(table, kCustomGroupOffset + kGroupEntries) = entries;
    HostField<uint32_t>(table, kCustomGroupOffset + kGroupCount) = kCustomGroupEntries;
    return true;
}

// Entries 200..231 bound to the instance's skeleton, each with its id and flags.
void BindCustomAnimations(uint32_t entries, uint32_t clump, const uint32_t (&animations)[kCustomAnimCount]) {
    for (int k = 0; k < kCustomAnimCount; ++k) {
        const int32_t id = kCustomAnimFirst + k;
        const uint32_t entry = entries + static_cast<uint32_t>(id) * kTemplateSize;
        CallThis<void>(kHostTemplateInit.Address(), reinterpret_cast<void*>(entry), clump, animations[k]);
        HostField<int32_t>(entry, kTemplateAnimId) = id;
        HostField<int32_t>(entry, kTemplateFlags) = FlagsFor(id);
    }
}

} // namespace

void LoadCustomAnimations() {
    const uint32_t table = GroupTableForTheSet();
    if (table == 0 || !LoadAnimationFile()) return;
    // Everything the binding needs is looked up first; if any piece is missing the set is not
    // built, so that nothing unbound can ever be played.
    const uint32_t model = SkeletonModel();
    uint32_t animations[kCustomAnimCount];
    if (model == 0 || !FindCustomAnimations(animations)) return;

    const uint32_t clump = CreateSkeletonInstance(model);
    uint32_t entries = 0;
    const bool constructed = ConstructCustomGroup(table, entries);
    if (constructed) BindCustomAnimations(entries, clump, animations);
    // The instance served only the binding.
    CallCdecl<void>(kHostDestroyClump.Address(), clump);
    if (!constructed) return;
    CustomAnimSet.ready = true;
    LogLine("first-person animations: all %d loaded from %s", static_cast<int>(kCustomAnimCount),
            kAnimationFile);
}

void DestroyAnimGroup(void* entry) {
    const uint32_t e = AddressOf(entry);
    if (e != GroupTable() + kCustomGroupOffset) {
        CallThis<void>(kHostGroupDestruct.Address(), entry);
        return;
    }
    CustomAnimSet.ready = false;
    const uint32_t entries = HostField<uint32_t>(e, kGroupEntries);
    if (entries == 0) return;
    const uint32_t count = HostField<uint32_t>(e, kGroupCount);
    for (uint32_t i = kCustomAnimFirst; i < count; ++i)
        CallThis<void>(kHostTemplateDestruct.Address(), reinterpret_cast<void*>(entries + i * kTemplateSize));
    std::free(AsPointer(entries - kArrayHeaderSize));
}

} // namespace vt
