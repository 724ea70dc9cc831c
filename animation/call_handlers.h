// Handlers of the host's animation call sites in its weapon code. Each takes exactly the arguments
// of the host call it replaces (cdecl, removed by the host caller) and returns its 32-bit result.
//
// Each handler takes, first, the routine it calls on to: what its site called before start-up put the
// handler there (the host's routine, or code that a patch of the executable or another plug-in put
// there), through the site's own entry (kit/call_chain.h). It calls that routine where the host's
// code would have. The two look-ups of partial animations answer in the game's routine's place: their
// next is 0 where the site called into the game's module, and that routine is not asked; another
// plug-in's routine there is asked, and its answer kept when that is no custom animation.
#pragma once

#include <cstdint>

#include "kit/host_call.h"
#include "kit/status.h"

namespace vt {

uint32_t SkipPlayerBlend(uint32_t next, uint32_t instance, int32_t group, int32_t id, float delta);
uint32_t AddThrowAnimation(uint32_t next, uint32_t instance, int32_t group, int32_t id);
uint32_t StrongestStandardPartial(uint32_t next, uint32_t instance);
uint32_t StandardPartialAt(uint32_t next, uint32_t instance, int32_t n);
uint32_t FindThrowAssociation(uint32_t next, uint32_t instance, int32_t id);
uint32_t BlendCustomAnimation(uint32_t next, uint32_t instance, int32_t group, int32_t id, float delta);
uint32_t AddCustomAnimation(uint32_t next, uint32_t instance, int32_t group, int32_t id);

// Redirects every site of the seven handlers to their entries, in start-up's order, each step on its
// own: the two player blends, the throw, the strongest partial, the partial look-up, the throw
// look-up, the eight blends and the add.
Status RedirectSkipPlayerBlend();
Status RedirectAddThrowAnimation();
Status RedirectStrongestStandardPartial();
Status RedirectStandardPartialAt();
Status RedirectFindThrowAssociation();
Status RedirectBlendCustomAnimation();
Status RedirectAddCustomAnimation();

} // namespace vt
