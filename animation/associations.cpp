/*
 * Walks the host's linked list of animations on a model instance, sorts them by partial flag and
 * id, and picks the one with the largest blend amount. Ending one only writes two fields in host
 * memory. Nothing is cached here, so a search sees the list as it stands.
 */
#include "animation/associations.h"

#include "animation/custom_set.h"
#include "kit/host_address.h"
#include "kit/host_call.h"
#include "kit/host_player.h"
#include "kit/host_skeleton.h"

namespace vt {

namespace {

// The id splits only partial associations: 199 is standard, 200 custom; without the flag it is not
// looked at.
bool IsKind(uint32_t association, AssocKind kind) {
    const bool partial = (HostField<uint32_t>(association, kAssocFlags) & kAssocPartialFlag) != 0;
    const int32_t id = HostField<int32_t>(association, kAssocAnimId);
    switch (kind) {
    case AssocKind::FullBody:
        return !partial;
    case AssocKind::PartialStandard:
        return partial && id < kCustomAnimFirst;
    case AssocKind::PartialCustom:
        return partial && id >= kCustomAnimFirst;
    }
    return false;
}

} // namespace

uint32_t FirstAssociationLink(uint32_t instance) {
    const uint32_t data = ModelAnimData(instance);
    return data == 0 ? 0 : HostField<uint32_t>(data, kAnimDataAssociations);
}

uint32_t FindStrongestAssociation(uint32_t instance, AssocKind kind) {
    float best = 0.0f;
    uint32_t result = 0;
    for (uint32_t link = FirstAssociationLink(instance); link != 0; link = HostField<uint32_t>(link, 0)) {
        // The link lies inside the association, so its offset is taken off to reach the start.
        const uint32_t association = link - kAssocLink;
        if (!IsKind(association, kind)) continue;
        const float amount = HostField<float>(association, kAssocBlendAmount);
        if (amount > best) {
            best = amount;
            result = association;
        }
    }
    return result;
}

void EndAssociation(uint32_t association) {
    // The other flag bits stay, so a later search can still find an ending association.
    HostField<uint32_t>(association, kAssocFlags) |= kAssocEndingFlag;
    HostField<float>(association, kAssocBlendDelta) = kEndBlendDelta;
}

void EndStrongestCustomAnimation(uint32_t instance, bool stanceOnly) {
    const uint32_t k = FindStrongestAssociation(instance, AssocKind::PartialCustom);
    // Only the strongest is tested: if action 213 outweighs stance 200, `stanceOnly` ends neither.
    if (k != 0 && (!stanceOnly || HostField<int32_t>(k, kAssocAnimId) < kActionAnimFirst)) EndAssociation(k);
}

uint32_t PlayerCharacter() {
    return HostPlayerCharacter();
}

uint32_t PlayerInstance() {
    const uint32_t player = PlayerCharacter();
    return player == 0 ? 0 : HostField<uint32_t>(player, kCharacterModel);
}

} // namespace vt
