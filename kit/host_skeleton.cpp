/*
 * Defines the entry for the offset ModelAnimData() reads inside a model.
 */
#include "kit/host_skeleton.h"

namespace vt {

VT_HOST_TABLE HostEntry kHostClumpAnimOffset{At(0x8F1B84, 0x8F1C38)};

} // namespace vt
