#include "animation/call_handlers.h"

#include "animation/associations.h"
#include "animation/custom_set.h"
#include "kit/call_chain.h"
#include "kit/call_sites.h"
#include "kit/host_address.h"
#include "kit/host_animation.h"
#include "kit/mode_state.h"

namespace vt {

namespace {

// Host throw animations and the custom ones standing in for them.
constexpr int32_t kHostThrowAnim = 53;
constexpr int32_t kHostThrowFindAnim = 54;

uint32_t Add(uint32_t next, uint32_t instance, int32_t group, int32_t id) {
    return CallCdecl<uint32_t>(next, instance, group, id);
}
uint32_t Blend(uint32_t next, uint32_t instance, int32_t group, int32_t id, float delta) {
    return CallCdecl<uint32_t>(next, instance, group, id, delta);
}
uint32_t GetAssociation(uint32_t next, uint32_t instance, int32_t id) {
    return CallCdecl<uint32_t>(next, instance, id);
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

// The association at position n of the instance's list, every association counted whatever its kind,
// when it is a partial one of the game's own; else, and past the list's end, 0.
uint32_t StandardPartialAtPosition(uint32_t instance, int32_t n) {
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

uint32_t SkipPlayerBlend(uint32_t next, uint32_t instance, int32_t group, int32_t id, float delta) {
    if (IsPlayerInMode(instance)) return 0;
    return Blend(next, instance, group, id, delta);
}

uint32_t AddThrowAnimation(uint32_t next, uint32_t instance, int32_t group, int32_t id) {
    // The custom throws only exist once the set is bound.
    if (IsPlayerInMode(instance) && CustomAnimSet.ready)
        return Add(next, instance, CustomAnimGroup,
                   id == kHostThrowAnim ? kGrenadeThrow : kGrenadeThrowUnder);
    return Add(next, instance, group, id);
}

uint32_t FindThrowAssociation(uint32_t next, uint32_t instance, int32_t /*id: the host always asks for 54*/) {
    if (IsPlayerInMode(instance) && CustomAnimSet.ready)
        return GetAssociation(next, instance, kGrenadeThrowUnder);
    return GetAssociation(next, instance, kHostThrowFindAnim);
}

// The two look-ups answer in place of the game's routines; only another plug-in's routine at the site
// (next, else 0) is asked, and its answer kept unless it is a custom animation, which never reaches the
// host's code.
uint32_t StrongestStandardPartial(uint32_t next, uint32_t instance) {
    if (next != 0) {
        const uint32_t theirs = CallCdecl<uint32_t>(next, instance);
        if (theirs == 0 || !IsCustomAssociation(theirs)) return theirs;
    }
    return FindStrongestAssociation(instance, AssocKind::PartialStandard);
}

uint32_t StandardPartialAt(uint32_t next, uint32_t instance, int32_t n) {
    if (next == 0) return StandardPartialAtPosition(instance, n);
    const uint32_t theirs = CallCdecl<uint32_t>(next, instance, n);
    return theirs != 0 && IsCustomAssociation(theirs) ? 0 : theirs;
}

uint32_t AddCustomAnimation(uint32_t next, uint32_t instance, int32_t group, int32_t id) {
    if (!IsCustomId(id)) return Add(next, instance, group, id);
    EndStrongestCustomAnimation(instance, true);
    return Add(next, instance, CustomAnimGroup, id);
}

// A custom action animation is started, not blended in: the host's own add, whoever hooked the blend.
uint32_t BlendCustomAnimation(uint32_t next, uint32_t instance, int32_t group, int32_t id, float delta) {
    if (!IsCustomId(id)) return Blend(next, instance, group, id, delta);
    EndStrongestCustomAnimation(instance, true);
    return HostAddAnimation(instance, CustomAnimGroup, id);
}

Status RedirectSkipPlayerBlend() {
    return RedirectTo<&SkipPlayerBlend>(kSkipPlayerBlendSites, kHostBlendAnimation.Address());
}
Status RedirectAddThrowAnimation() {
    return RedirectTo<&AddThrowAnimation>(kAddThrowAnimationSites, kHostAddAnimation.Address());
}
// The game's look-ups these two stand in for have no address of their own here.
Status RedirectStrongestStandardPartial() {
    return RedirectInPlaceOf<&StrongestStandardPartial>(kStrongestStandardSites);
}
Status RedirectStandardPartialAt() {
    return RedirectInPlaceOf<&StandardPartialAt>(kStandardPartialAtSites);
}
Status RedirectFindThrowAssociation() {
    return RedirectTo<&FindThrowAssociation>(kFindThrowSites, kHostGetAssociation.Address());
}
Status RedirectBlendCustomAnimation() {
    return RedirectTo<&BlendCustomAnimation>(kBlendCustomSites, kHostBlendAnimation.Address());
}
Status RedirectAddCustomAnimation() {
    return RedirectTo<&AddCustomAnimation>(kAddCustomSites, kHostAddAnimation.Address());
}

} // namespace vt
