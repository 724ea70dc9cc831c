// Recognising the running host edition by its own code bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vt {

// The editions recognition knows, in the order it tries them.
constexpr int kKnownEditionCount = 2;
extern const int kKnownEditions[kKnownEditionCount];

constexpr size_t kLongestCheck = 8;

// The first check of an edition that did not hold: the nominal address it looked at, the bytes it
// expected there and those it found (none when the bytes could not be read). `expected` is null for a
// place that only has to be there to read.
struct Mismatch {
    uint32_t nominal;
    const uint8_t* expected;
    size_t count;
    bool readable;
    uint8_t found[kLongestCheck];
};

// 100 or 110 when the host's code holds, at that edition's addresses, every byte the patch set and
// the camera skip jump write back when reverting, and a 5-byte call at every call site start-up
// hooks or redirects, and every other place the plug-in writes (the projection's entry, the group
// table's operands, the group destructor, the store references, the image reader's stream kind and
// the jump handlers' sites) is there to read; 0 otherwise. A place where another plug-in's call or
// jump sits over the host's bytes does not count against the edition: whoever writes there checks it
// first and leaves it alone. Only reads, and only pages the process has readable: it changes no
// protection, and a range that is not there or not readable does not match.
[[nodiscard]] int RecogniseEdition();

// The first check that did not hold for kKnownEditions[index] when recognition ran; a count of 0
// when that edition was recognised or was not tried (an earlier one was).
[[nodiscard]] const Mismatch& FirstMismatch(int index);

} // namespace vt
