// Associations: the animations playing on a host model instance, and the three operations on them
// the rest of the animation code and the mode controller share.
#pragma once

#include <cstdint>

#include "kit/host_animation.h" // the association's fields

namespace vt {

// Ending an animation: its ending flag, and this blend delta.
constexpr float kEndBlendDelta = -1000.0f;

enum class AssocKind : uint8_t { FullBody, PartialStandard, PartialCustom };

// The link of the first association on a model instance, through its animation data
// (kit/host_skeleton.h); 0 for an empty list or an instance without animation data.
[[nodiscard]] uint32_t FirstAssociationLink(uint32_t instance);

// The association of `kind` with the largest blend amount above 0 (the first of equal ones), or 0.
[[nodiscard]] uint32_t FindStrongestAssociation(uint32_t instance, AssocKind kind);

// Ends one association: flag bit 0x4 and blend delta -1000; the host fades it out and removes it.
void EndAssociation(uint32_t association);

// Ends the strongest partial custom association, when `stanceOnly` only if it is a stance.
void EndStrongestCustomAnimation(uint32_t instance, bool stanceOnly);

// The player's model instance, or 0 when the host has no player character.
[[nodiscard]] uint32_t PlayerInstance();

// The host's player character, or 0.
[[nodiscard]] uint32_t PlayerCharacter();

} // namespace vt
