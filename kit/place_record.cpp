/*
 * Fills in the bytes a record will apply; the game's memory is not written here.
 */
#include "kit/place_record.h"

#include <cstring>

#include "kit/patch.h"

namespace vt {

void SetApplied(Place& place, const void* bytes, uint8_t count) {
    place.applyCount = count;
    std::memcpy(place.apply, bytes, count);
}

void SetAppliedCall(Place& place, uint32_t target) {
    // A relative call's displacement depends on its own address, so `at` and `applyAt` must be set
    // before this.
    const RelativeCode code = RelativeBytes(place.Site(), kCallOpcode, target);
    SetApplied(place, code.bytes, sizeof code.bytes);
}

void SetAppliedJump(Place& place, uint32_t target) {
    const RelativeCode code = RelativeBytes(place.Site(), kJumpOpcode, target);
    SetApplied(place, code.bytes, sizeof code.bytes);
}

} // namespace vt
