#include "core/mode.h"

namespace vt {

ModeStateBlock ModeState;

} // namespace vt
