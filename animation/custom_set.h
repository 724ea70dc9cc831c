// The animation feature: this set, the weapon animation driver, the call-site and jump handlers and
// the table swap. It stands on the kit only.
//
// The plug-in's own first-person animations: 32 animations of the file "ANIM\FPS.IFP", bound by
// the host's animation system into an extra association group (group 25) under ids 200..231.
#pragma once

#include <cstdint>

#include "kit/host_animation.h"
#include "kit/place.h"
#include "kit/status.h"

namespace vt {

// Group index of the custom set in the host's association group table.
constexpr int32_t CustomAnimGroup = 25;
// Ids of the custom set, 200..231, in the order of CustomAnimNames. Below kActionAnimFirst are the
// stance animations the driver holds, from it on the action animations the host's weapon code starts.
enum CustomAnimId : int32_t {
    kIdlePistol = 200,
    kIdleUzi = 201,
    kIdleShotgun = 202,
    kIdleAk = 203,
    kIdleM16 = 204,
    kIdleSniper = 205,
    kIdleRpg = 206,
    kIdleFlame = 207,
    kIdleGrenade = 208,
    kIdleBat = 209,
    kSprintPistol = 210,
    kSprintUzi = 211,
    kSprintGrenade = 212,
    kFirePistol = 213,
    kReloadPistol = 214,
    kFireUzi = 215,
    kReloadUzi = 216,
    kFireShotgun = 217,
    kFireAk = 218,
    kReloadAk = 219,
    kFireM16 = 220,
    kReloadM16 = 221,
    kFireFlame = 222,
    kGrenadeStart = 223,
    kGrenadeThrow = 224,
    kGrenadeThrowUnder = 225,
    kDetonator = 226,
    kBatHit = 227,
    kBatHitFloor = 228,
    kPunchRight = 229,
    kPunchRun = 230,
    kPunchLeft = 231,
};
constexpr int32_t kCustomAnimFirst = kIdlePistol;
constexpr int32_t kCustomAnimCount = 32;
static_assert(kPunchLeft == kCustomAnimFirst + kCustomAnimCount - 1);
constexpr int32_t kActionAnimFirst = kFirePistol;
constexpr int32_t kStanceAnimFlags = 530; // 0x212
constexpr int32_t kActionAnimFlags = 536; // 0x218

// Animation names in id order (index = id - 200).
extern const char* const CustomAnimNames[kCustomAnimCount];

// The block the host keeps its table of loaded animations in once start-up has moved it.
extern uint8_t AnimationStoreBlock[kAnimationStoreSize];

// The entry array of group 25 and the block holding it (the host's array header first).
constexpr uint32_t kCustomGroupEntries = 232;
constexpr uint32_t kCustomGroupBlockSize = kArrayHeaderSize + kCustomGroupEntries * kTemplateSize; // 14,856

// Whether start-up made room for the set in the host's animation system (InstallAnimationRoom).
enum class AnimRoom : uint8_t { NotMade, Made, ChangedByAnotherPlugin };

struct CustomAnimSetState {
    // The set is bound and playable: group 25 of the current table holds all 32 animations. Nothing
    // of subsystem 3 asks the host for an id of 200 or more while this is clear.
    bool ready;
    AnimRoom room;
};
extern CustomAnimSetState CustomAnimSet;

// The places of the room, as recognition reads them and InstallAnimationRoom writes them.
constexpr int kAnimationRoomPlaces = 10;
extern const PlaceDeclaration kAnimationRoom[kAnimationRoomPlaces];

// Start-up's room for the set, all of it or none: the byte size and entry count of the host's group
// table (26 groups), the group destructor, and the seven references to the host's store of loaded
// animations. Written only when every one of those places holds the host's own value; when another
// plug-in changed one (an animation mod that adds groups, moves the store or puts in its destructor),
// nothing of the room is written, the log says where, and the set is never built.
Status InstallAnimationRoom();

// After the host's animation set-up: loads the file and fills group 25. Without a file that can be
// opened for reading the host's loader is not called and the set is not built.
void LoadCustomAnimations();

// Installed as the host's destructor of one association group (thiscall on the table entry).
__attribute__((thiscall)) void DestroyAnimGroup(void* entry);

} // namespace vt
