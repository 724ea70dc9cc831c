// The host's animation system: the operations the plug-in starts animations with and looks them up
// by, its associations (the animations playing on a model instance), its group table of template
// associations and the animation file loader that fills it, and the places in its code that start-up
// changes to make room for one more group.
#pragma once

#include <cstdint>

#include "kit/host_address.h"
#include "kit/host_call.h"

namespace vt {

extern HostEntry kHostAddAnimation;   // cdecl (instance, group, id) -> association
extern HostEntry kHostBlendAnimation; // cdecl (instance, group, id, delta) -> association
extern HostEntry kHostGetAssociation; // cdecl (instance, id) -> association or 0

inline uint32_t HostAddAnimation(uint32_t instance, int32_t group, int32_t id) {
    return CallCdecl<uint32_t>(kHostAddAnimation.Address(), instance, group, id);
}
inline uint32_t HostBlendAnimation(uint32_t instance, int32_t group, int32_t id, float delta) {
    return CallCdecl<uint32_t>(kHostBlendAnimation.Address(), instance, group, id, delta);
}
inline uint32_t HostGetAssociation(uint32_t instance, int32_t id) {
    return CallCdecl<uint32_t>(kHostGetAssociation.Address(), instance, id);
}

// Association fields. The link points to the next association's link; an association sits 4 bytes
// before its link.
constexpr uint32_t kAssocLink = 0x04;
constexpr uint32_t kAssocBlendAmount = 0x18; // f32
constexpr uint32_t kAssocBlendDelta = 0x1C;  // f32
constexpr uint32_t kAssocAnimId = 0x2C;      // i32
constexpr uint32_t kAssocFlags = 0x30;       // u32
constexpr uint32_t kAssocPartialFlag = 0x10;
constexpr uint32_t kAssocEndingFlag = 0x04;

// The animation file loader and the routines a group of template associations is built with.
extern HostEntry kHostLoadAnimationFile;   // cdecl (file name)
extern HostEntry kHostFindAnimBlock;       // cdecl (block name) -> block or 0
extern HostEntry kHostFindAnimation;       // cdecl (animation name, block) -> animation or 0
extern HostEntry kHostModelCreateInstance; // thiscall (model description) -> model instance
extern HostEntry kHostClumpAnimInit;       // cdecl (model instance)
extern HostEntry kHostDestroyClump;        // cdecl (model instance)
extern HostEntry kHostConstructArray;      // cdecl (storage, constructor, destructor, size, count) -> array
extern HostEntry kHostTemplateConstruct;   // thiscall () on a template association
extern HostEntry kHostTemplateDestruct;    // thiscall () on a template association
extern HostEntry kHostTemplateInit;        // thiscall (model instance, animation) on a template association
extern HostEntry kHostGroupDestruct;       // thiscall () on a group table entry

// The host's group table (a pointer to it): one entry a group, its template array, then the count.
extern HostEntry kHostAnimGroupTable;
constexpr uint32_t kGroupEntrySize = 8;
constexpr uint32_t kGroupEntries = 0; // pointer: the group's array of template associations
constexpr uint32_t kGroupCount = 4;   // u32: the entries of that array

// A template association: 64 bytes, the fields the plug-in writes; an array of them built by
// kHostConstructArray has 8 bytes of header before its first entry.
constexpr uint32_t kTemplateSize = 64;
constexpr uint32_t kTemplateAnimId = 0x2C; // i32
constexpr uint32_t kTemplateFlags = 0x30;  // i32
constexpr uint32_t kArrayHeaderSize = 8;

// Places in the host's code that start-up changes to make room for one more association group, all
// the same in every edition, with the host's own values there: the number of groups the host builds
// its group table with and the bytes it allocates for it (8 a group and 8 more), the destructor it
// applies to each group when it destroys the table (kHostGroupDestruct), and the seven references to
// its store of loaded animations (kAnimationStoreSize bytes).
constexpr HostAddress kGroupCountSite = Fixed(0x403903);      // u8
constexpr HostAddress kGroupTableSizeSite = Fixed(0x403911);  // u32
constexpr HostAddress kGroupDestructorSite = Fixed(0x4033F2); // u32, a code address
constexpr int kStoreReferenceCount = 7;
constexpr HostAddress kStoreReferenceSites[kStoreReferenceCount] = {
    Fixed(0x4011A3), Fixed(0x4033C8), Fixed(0x403509), Fixed(0x403C7A),
    Fixed(0x40434D), Fixed(0x4044B2), Fixed(0x40451D)};
constexpr uint8_t kHostGroupCount = 25;
constexpr uint32_t GroupTableSize(uint32_t groups) {
    return groups * kGroupEntrySize + 8;
}
constexpr uint32_t kAnimationStoreSize = 12008;

} // namespace vt
