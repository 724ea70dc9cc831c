/*
 * Defines the model table's entry; ModelDescription(1) reads the pointer at 0x83D40C.
 */
#include "kit/host_models.h"

namespace vt {

VT_HOST_TABLE HostEntry kHostModelInfoTable{Fixed(0x83D408)};

} // namespace vt
