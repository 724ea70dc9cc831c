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

uint32_t Add(uint32_t instance, int32_t group, int32_t id) {
    return HostAddAnimation(instance, group, id);
}
uint32_t Blend(uint32_t instance, int32_t group, int32_t id, float delta) {
    return HostBlendAnimation(instance, group, id, delta);
}
uint32_t GetAssociation(uint32_t instance, int32_t id) {
    return HostGetAssociation(instance, id);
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

} // namespace

uint32_t SkipPlayerBlend(uint32_t instance, int32_t group, int32_t id, float delta) {
    if (IsPlayerInMode(instance)) return 0;
    return Blend(instance, group, id, delta);
}

uint32_t AddThrowAnimation(uint32_t instance, int32_t group, int32_t id) {
    // The custom throws only exist once the set is bound.
    if (IsPlayerInMode(instance) && CustomAnimSet.ready)
        return Add(instance, CustomAnimGroup, id == kHostThrowAnim ? kGrenadeThrow : kGrenadeThrowUnder);
    return Add(instance, group, id);
}

uint32_t FindThrowAssociation(uint32_t instance, int32_t /*id: the host always asks for 54*/) {
    if (IsPlayerInMode(instance) && CustomAnimSet.ready) return GetAssociation(instance, kGrenadeThrowUnder);
    return GetAssociation(instance, kHostThrowFindAnim);
}

uint32_t StrongestStandardPartial(uint32_t instance) {
    return FindStrongestAssociation(instance, AssocKind::PartialStandard);
}

uint32_t StandardPartialAt(uint32_t instance, int32_t n) {
    int32_t position = 0;
    for (uint32_t link = FirstAssociationLink(instance); link != 0;
         link = HostField<uint32_t>(link, 0), ++position) {
        if (position != n) continue;
        const uint32_t association = link - kAssocLink;
        const bool partial = (HostField<uint32_t>(association, kAssocFlags) & kAssocPartialFlag) != 0;
        return partial && HostField<int32_t>(association, kAssocAnimId) < kCustomAnimFirst ? association : 0;
    }
    return 0;
}

uint32_t AddCustomAnimation(uint32_t instance, int32_t group, int32_t id) {
    if (!IsCustomId(id)) return Add(instance, group, id);
    EndStrongestCustomAnimation(instance, true);
    return Add(instance, CustomAnimGroup, id);
}

uint32_t BlendCustomAnimation(uint32_t instance, int32_t group, int32_t id, float delta) {
    if (!IsCustomId(id)) return Blend(instance, group, id, delta);
    EndStrongestCustomAnimation(instance, true);
    return Add(instance, CustomAnimGroup, id);
}

} // namespace vt
