// The host's animation system: the association group table, the store of loaded animations and
// its file loader, template associations, model instances with their association lists, and the
// operations that start, blend and find associations, plus the per-frame blend step.
//
// The animation file format is the simulator's own stand-in (the real files are in the host's
// format, which is not ours to make). It is a text file:
//
//     VTANIM 1
//     block <name>
//     anim <name> <duration in seconds>
//     ...
//
// Every "anim" line belongs to the last "block" line before it. Paths are taken relative to the
// working folder; a backslash in a path is read as a folder separator, as the host does.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

// Association layout (host offsets; the simulator keeps its own fields in the gaps).
constexpr uint32_t kAssocSize = 0x40;
constexpr uint32_t kAssocLink = 0x04;
constexpr uint32_t kAssocTemplate = 0x08; // sim: template (0 for the host's own groups)
constexpr uint32_t kAssocGroup = 0x0C;    // sim
constexpr uint32_t kAssocTime = 0x10;     // sim: float seconds played
constexpr uint32_t kAssocDuration = 0x14; // sim: float seconds
constexpr uint32_t kAssocBlendAmount = 0x18;
constexpr uint32_t kAssocBlendDelta = 0x1C;
constexpr uint32_t kAssocAnimId = 0x2C;
constexpr uint32_t kAssocFlags = 0x30;

// Flag bits as the simulated host acts on them.
constexpr uint32_t kFlagLoop = 0x02;      // the time wraps at the end
constexpr uint32_t kFlagEnding = 0x04;    // removed once faded to 0
constexpr uint32_t kFlagFadeAtEnd = 0x08; // at the end: blend delta -4 and ending
constexpr uint32_t kFlagPartial = 0x10;
// The host's own animations (groups other than the custom one) are not modelled one by one: ids
// below kHostFirstPartialId are full-body, the others partial, and all loop.
constexpr int32_t kHostFirstPartialId = 30;
// Blend delta an action animation fades out with once it has played to its end.
constexpr float kEndFadeDelta = -4.0f;

// Template association layout (64 bytes; the plug-in writes +0x2C and +0x30).
constexpr uint32_t kTemplateSize = 64;
constexpr uint32_t kTemplateState = 0x00;     // sim: kTemplateConstructed / kTemplateDestroyed
constexpr uint32_t kTemplateAnimation = 0x04; // sim: the bound animation record, 0 while unbound
constexpr uint32_t kTemplateClump = 0x08;     // sim: the instance it was bound with
constexpr uint32_t kTemplateAnimId = 0x2C;
constexpr uint32_t kTemplateFlags = 0x30;
constexpr uint32_t kTemplateConstructed = 0x54504D4C; // "LMPT"
constexpr uint32_t kTemplateDestroyed = 0x44414544;   // "DEAD"

// Host addresses of the animation system.
namespace anim {
constexpr uint32_t kGroupTableGlobal10 = 0x8F583C, kGroupTableGlobal11 = 0x8F58F0;
constexpr uint32_t kGroupCountSite = 0x403903;      // imm8 of the table builder's push
constexpr uint32_t kGroupTableSizeSite = 0x403911;  // imm32 of the table builder's push
constexpr uint32_t kGroupDestructorSite = 0x4033F2; // imm32 of the table destroyer's mov
constexpr uint32_t kStoreReferenceSites[7] = {0x4011A3, 0x4033C8, 0x403509, 0x403C7A,
                                              0x40434D, 0x4044B2, 0x40451D};
constexpr uint8_t kHostGroupCount = 25;
} // namespace anim

// What the animation system did, for tests.
struct AnimLog {
    int filesLoaded; // files read into the store
    int templatesConstructed, templatesDestroyed, templatesBound;
    uint32_t firstTemplateDestroyed, lastTemplateDestroyed;
    int groupDestructs; // the host's own group destructor
    uint32_t lastGroupDestructed;
    int instancesCreated, instancesDestroyed, clumpAnimInits;
    int addCalls, blendCalls, getCalls;
    uint32_t lastAdd[3];   // instance, group, id
    uint32_t lastBlend[4]; // instance, group, id, delta bits
    uint32_t lastGet[2];   // instance, id
    int weaponRecordDestructs;
    uint32_t lastWeaponRecordDestructed;
};
extern AnimLog Anim;

// The host's group table (pointer to entry 0; 0 before it is built) and its entry count.
uint32_t GroupTable();
uint32_t GroupTableCount();
// Runs the host code that builds the group table (as the host's animation set-up does once) and
// the host code that destroys it, through each entry's destructor.
void BuildGroupTable();
void DestroyGroupTable();

// The store of loaded animations the host's loader and finder use: its address as read from the
// reference sites (all seven must agree), and the host's own store they referred to originally.
uint32_t AnimationStore();
uint32_t HostOwnAnimationStore();
// Loaded blocks and animations in the store.
uint32_t FindBlock(const char* name);
uint32_t FindAnimationIn(const char* name, uint32_t block);

// Writes the test animation file ANIM/FPS.IFP (block "fps", the 32 first-person animations) into
// the working folder; `skipName` leaves one name out, `blockName` renames the block.
void WriteTestAnimationFile(const char* skipName = nullptr, const char* blockName = "fps");

// Association lists.
uint32_t FirstAssociation(uint32_t clump);      // 0 for an empty list
uint32_t NextAssociation(uint32_t association); // 0 at the end
uint32_t AssociationById(uint32_t clump, int32_t id);
int AssociationCount(uint32_t clump);
// Appends a bare association (test fixtures); returns it.
uint32_t AppendAssociation(uint32_t clump, int32_t id, uint32_t flags, float amount, float delta);
void ClearAssociations(uint32_t clump);
// The host's per-frame blend step for one instance (also run for both characters every frame).
void StepAssociations(uint32_t clump, float seconds);

// The host's blend of an animation in, as its own code does it outside the plug-in's sites.
uint32_t HostBlend(uint32_t clump, int32_t group, int32_t id, float delta);

// Makes model index 1 have no description (or have one again).
void SetCharacterModelDescribed(bool described);

} // namespace sim
