// The host can reach a hooked entry again inside its own call through it (one character's step
// processing another character). A before/after pair that saves a host value and puts it back must
// then act at the outermost call only: an inner call would save the plug-in's value as the host's,
// or undo the outer call's change before the outer call has ended.
#pragma once

#include <cstdint>

namespace vt {

class CallNesting {
  public:
    // In the before handler: true for the outermost call.
    bool Enter() { return depth_++ == 0; }
    // In the after handler: true when the outermost call ends.
    bool Leave() { return --depth_ == 0; }

  private:
    uint32_t depth_ = 0;
};

} // namespace vt
