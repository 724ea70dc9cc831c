// Which host animations are on each model, as a scenario sets them: HostGetAssociation answers from
// this set. The animation system proper (association lists at clump +0x3C) is laid elsewhere; this
// answers only "is the animation with this id on the model".
#pragma once

#include <cstdint>

namespace sim {

void SetAnimationPlaying(uint32_t clump, int32_t id, bool playing);
void StopAllAnimations();

} // namespace sim
