// Handlers of the host's animation call sites in its weapon code. Each takes exactly the arguments
// of the host call it replaces (cdecl, removed by the host caller) and returns its 32-bit result.
//
// Each handler has a body that takes, first, the routine it calls on to: 0 for the host's own (the
// handler is its body with 0), or what another plug-in's call at the site led to when that call was
// kept in the chain (kit/call_chain.h). The body calls it where the handler calls the host's routine
// that the site called; the two look-ups the plug-in answers itself call it and keep its answer when
// that is no custom animation.
#pragma once

#include <cstdint>

#include "kit/host_call.h"

namespace vt {

VT_CDECL uint32_t SkipPlayerBlend(uint32_t instance, int32_t group, int32_t id, float delta);
VT_CDECL uint32_t AddThrowAnimation(uint32_t instance, int32_t group, int32_t id);
VT_CDECL uint32_t StrongestStandardPartial(uint32_t instance);
VT_CDECL uint32_t StandardPartialAt(uint32_t instance, int32_t n);
VT_CDECL uint32_t FindThrowAssociation(uint32_t instance, int32_t id);
VT_CDECL uint32_t BlendCustomAnimation(uint32_t instance, int32_t group, int32_t id, float delta);
VT_CDECL uint32_t AddCustomAnimation(uint32_t instance, int32_t group, int32_t id);

uint32_t SkipPlayerBlendThrough(uint32_t next, uint32_t instance, int32_t group, int32_t id, float delta);
uint32_t AddThrowAnimationThrough(uint32_t next, uint32_t instance, int32_t group, int32_t id);
uint32_t StrongestStandardPartialThrough(uint32_t next, uint32_t instance);
uint32_t StandardPartialAtThrough(uint32_t next, uint32_t instance, int32_t n);
uint32_t FindThrowAssociationThrough(uint32_t next, uint32_t instance, int32_t id);
uint32_t BlendCustomAnimationThrough(uint32_t next, uint32_t instance, int32_t group, int32_t id,
                                     float delta);
uint32_t AddCustomAnimationThrough(uint32_t next, uint32_t instance, int32_t group, int32_t id);

} // namespace vt
