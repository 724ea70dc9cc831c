#include "animation/call_handlers.h"

#include "animation/associations.h"
#include "animation/custom_set.h"
#include "kit/host_address.h"
#include "kit/host_animation.h"
#include "kit/mode_state.h"

namespace vt {

namespace {

// Host throw animations and the custom ones standing in for them.
constexpr int32_t kHostThrowAnim = 53;
constexpr int32_t kHostThrowFindAnim = 54;

// The host's routine a site called, or the routine another plug-in's call there led to.
uint32_t Add(uint32_t next, uint32_t instance, int32_t group, int32_t id) {
    return next != 0 ? CallCdecl<uint32_t>(next, instance, group, id) : HostAddAnimation(instance, group, id);
}
uint32_t Blend(uint32_t next, uint32_t instance, int32_t group, int32_t id, float delta) {
    return next != 0 ? CallCdecl<uint32_t>(next, instance, group, id, delta)
                     : HostBlendAnimation(instance, group, id, delta);
}
uint32_t GetAssociation(uint32_t next, uint32_t instance, int32_t id) {
    return next != 0 ? CallCdecl<uint32_t>(next, instance, id) : HostGetAssociation(instance, id);
}

bool IsPlayerInMode(uint32_t instance) {
    if (!ModeState.active) return false;
    const uint32_t player = PlayerInstance();
    return player != 0 && instance == player;
}

// Ids 200..231 name group 25's animations. Group 25 has no entry beyond 231, so a larger id (or a
// negative one, which is large unsigned) goes to the host as it was asked rather than indexing
// past the group's entry array.
bool IsCustomId(int32_t id) {
    return static_cast<uint32_t>(id) - static_cast<uint32_t>(kCustomAnimFirst) <
           static_cast<uint32_t>(kCustomAnimCount);
}

// An association of a custom animation, which the two look-ups never hand the host's code.
bool IsCustomAssociation(uint32_t association) {
    return HostField<int32_t>(association, kAssocAnimId) >= kCustomAnimFirst;
}

uint32_t StandardPartialAtHere(uint32_t instance, int32_t n) {
    int32_t position = 0;
    for (uint32_t link = FirstAssociationLink(instance); link != 0;
         link = HostField<uint32_t>(link, 0), ++position) {
        if (position != n) continue;
        const uint32_t association = link - kAssocLink;
        const bool partial = (HostField<uint32_t>(association, kAssocFlags) & kAssocPartialFlag) != 0;
        return partial && !IsCustomAssociation(association) ? association : 0;
    }
    return 0;
}

} // namespace

uint32_t SkipPlayerBlendThrough(uint32_t next, uint32_t instance, int32_t group, int32_t id, float delta) {
    if (IsPlayerInMode(instance)) return 0;
    return Blend(next, instance, group, id, delta);
}

uint32_t AddThrowAnimationThrough(uint32_t next, uint32_t instance, int32_t group, int32_t id) {
    // The custom throws only exist once the set is bound.
    if (IsPlayerInMode(instance) && CustomAnimSet.ready)
        return Add(next, instance, CustomAnimGroup,
                   id == kHostThrowAnim ? kGrenadeThrow : kGrenadeThrowUnder);
    return Add(next, instance, group, id);
}

uint32_t FindThrowAssociationThrough(uint32_t next, uint32_t instance,
                                     int32_t /*id: the host always asks for 54*/) {
    if (IsPlayerInMode(instance) && CustomAnimSet.ready)
        return GetAssociation(next, instance, kGrenadeThrowUnder);
    return GetAssociation(next, instance, kHostThrowFindAnim);
}

uint32_t StrongestStandardPartialThrough(uint32_t next, uint32_t instance) {
    if (next != 0) {
        const uint32_t theirs = CallCdecl<uint32_t>(next, instance);
        if (theirs == 0 || !IsCustomAssociation(theirs)) return theirs;
    }
    return FindStrongestAssociation(instance, AssocKind::PartialStandard);
}

uint32_t StandardPartialAtThrough(uint32_t next, uint32_t instance, int32_t n) {
    if (next != 0) {
        const uint32_t theirs = CallCdecl<uint32_t>(next, instance, n);
        return theirs != 0 && IsCustomAssociation(theirs) ? 0 : theirs;
    }
    return StandardPartialAtHere(instance, n);
}

uint32_t AddCustomAnimationThrough(uint32_t next, uint32_t instance, int32_t group, int32_t id) {
    if (!IsCustomId(id)) return Add(next, instance, group, id);
    EndStrongestCustomAnimation(instance, true);
    return Add(next, instance, CustomAnimGroup, id);
}

// A custom action animation is started, not blended in: the host's own add, whoever hooked the blend.
uint32_t BlendCustomAnimationThrough(uint32_t next, uint32_t instance, int32_t group, int32_t id,
                                     float delta) {
    if (!IsCustomId(id)) return Blend(next, instance, group, id, delta);
    EndStrongestCustomAnimation(instance, true);
    return HostAddAnimation(instance, CustomAnimGroup, id);
}

uint32_t SkipPlayerBlend(uint32_t instance, int32_t group, int32_t id, float delta) {
    return SkipPlayerBlendThrough(0, instance, group, id, delta);
}
uint32_t AddThrowAnimation(uint32_t instance, int32_t group, int32_t id) {
    return AddThrowAnimationThrough(0, instance, group, id);
}
uint32_t FindThrowAssociation(uint32_t instance, int32_t id) {
    return FindThrowAssociationThrough(0, instance, id);
}
uint32_t StrongestStandardPartial(uint32_t instance) {
    return StrongestStandardPartialThrough(0, instance);
}
uint32_t StandardPartialAt(uint32_t instance, int32_t n) {
    return StandardPartialAtThrough(0, instance, n);
}
uint32_t AddCustomAnimation(uint32_t instance, int32_t group, int32_t id) {
    return AddCustomAnimationThrough(0, instance, group, id);
}
uint32_t BlendCustomAnimation(uint32_t instance, int32_t group, int32_t id, float delta) {
    return BlendCustomAnimationThrough(0, instance, group, id, delta);
}

} // namespace vt
