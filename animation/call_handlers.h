// Handlers of the host's animation call sites in its weapon code. Each takes exactly the arguments
// of the host call it replaces (cdecl, removed by the host caller) and returns its 32-bit result.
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

} // namespace vt
