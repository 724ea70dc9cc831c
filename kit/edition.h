// Recognising the running host edition by its own code bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/place_list.h"
#include "kit/place_record.h"

namespace vt {

// The editions recognition knows, in the order it tries them.
constexpr int kKnownEditionCount = 2;
extern const int kKnownEditions[kKnownEditionCount];

// The first check of an edition that did not hold: the nominal address of the place, the host's
// bytes it compared there and those it found, or, for a place that only has to be there to read, that
// it could not be read.
struct Mismatch {
    uint32_t nominal;
    size_t count;  // the bytes compared, or read
    bool compared; // false: the place only has to be there to read
    bool readable;
    uint8_t expected[kLongestPlace];
    uint8_t found[kLongestPlace];
};

// The lists of places the plug-in writes (start-up's steps and first-person mode), list `index` of
// them.
using PlaceListAt = const PlaceList& (*)(int index);

// 100 or 110 when every place of every list is there to read at that edition's addresses, and every
// place of host code whose bytes are known here holds them (or, where a place allows it, exactly what
// the plug-in applies there); 0 otherwise. A place where another plug-in's hook, in any of the forms
// plug-ins write (kit/hook_forms.h), explains every byte that is not the host's does not count
// against the edition: whoever writes there judges it first and leaves it alone. Only reads, and only
// pages the process has readable: it changes no protection, and a range that is not there or not
// readable does not match. The places of the edition recognised are kept, with what was read there,
// as the session's records (kit/place_registry.h); none are kept when no edition is recognised.
[[nodiscard]] int RecogniseEdition(PlaceListAt list, int listCount);

// The first check that did not hold for kKnownEditions[index] when recognition ran; a count of 0
// when that edition was recognised or was not tried (an earlier one was).
[[nodiscard]] const Mismatch& FirstMismatch(int index);

} // namespace vt
