// The reload animation that goes with each fire animation: the host's own two pairs and the four of
// the first-person set; every other id, the other custom fire animations among them, reloads with
// the host's 173. Shared by the white-box test of the look-up and the black-box test of the reload
// site's jump handler.
#pragma once

#include <cstdint>

namespace reload_pairs {

struct Pair {
    int32_t fire, reload;
};

inline constexpr Pair kPairs[] = {{49, 57},   {50, 58},   {213, 214}, {215, 216}, {218, 219}, {220, 221},
                                  {217, 173}, {222, 173}, {0, 173},   {1, 173},   {214, 173}, {-1, 173}};

} // namespace reload_pairs
