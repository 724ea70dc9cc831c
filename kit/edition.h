// Recognising the running host edition by its own code bytes.
#pragma once

namespace vt {

// 100 or 110 when the host's code holds, at that edition's addresses, every byte the patch set and
// the camera skip jump write back when reverting, and a 5-byte call at every call site start-up
// hooks or redirects; 0 otherwise. Only reads, and only pages the process has readable: it changes
// no protection, and a range that is not there or not readable does not match.
[[nodiscard]] int RecogniseEdition();

} // namespace vt
