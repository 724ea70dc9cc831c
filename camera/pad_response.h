// The player's pad look response (Vantorel.ini's pad-dead-zone and pad-curve): applied to each sample
// of a pad look axis before the sensitivity, once per frame and never scaled by time.
#pragma once

#include <cstdint>

namespace vt {

// The axis sample `sample` as the look takes it. Its part of full deflection (kPadAxisFull) up to the
// dead zone turns nothing; the rest of the travel is stretched over the whole range again and raised
// to the curve's power, so full deflection stays full deflection, and samples at or past it are taken
// as they are. With both at their defaults the sample is taken exactly as it is.
float PadLookSample(int16_t sample);

} // namespace vt
