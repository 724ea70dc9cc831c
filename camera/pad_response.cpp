#include "camera/pad_response.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "kit/host_pad.h"
#include "settings/ini_values.h"

namespace vt {

namespace {

// The curve's power in single precision by steps of this file's own, so that the Linux and the
// Windows builds, whose C libraries compute pow each its own way, turn the look by the same bits.
// Each step is a fixed sequence of IEEE operations (no fused multiply-add on these builds): x^c as
// 2^(c log2 x), both to within a few units in the last place of a float.

// log2 of a positive normal float: its exponent, and log2 of its mantissa m in [sqrt(1/2), sqrt(2))
// from the series of atanh, 2/ln 2 (t + t^3/3 + ... + t^9/9) with t = (m - 1)/(m + 1), |t| < 0.172.
float Log2(float x) {
    uint32_t bits = std::bit_cast<uint32_t>(x);
    int exponent = static_cast<int>(bits >> 23) - 127;
    bits = (bits & 0x007FFFFFu) | 0x3F800000u; // the mantissa, in [1, 2)
    float m = std::bit_cast<float>(bits);
    if (m > 1.41421356f) {
        m *= 0.5f;
        ++exponent;
    }
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float series = t * (1.0f + t2 * (1.0f / 3 + t2 * (1.0f / 5 + t2 * (1.0f / 7 + t2 * (1.0f / 9)))));
    return static_cast<float>(exponent) + series * 2.88539008f; // 2 / ln 2
}

// 2^y for y <= 0: 2^n with n the nearest whole number, times 2^f for the rest f in [-1/2, 1/2] from
// the series of e^(f ln 2) to its eighth term. Below the smallest normal float it is 0.
float Exp2(float y) {
    if (y < -126.0f) return 0.0f;
    const int n = static_cast<int>(y - 0.5f); // rounds towards 0, so to the nearest for y <= 0
    const float f = (y - static_cast<float>(n)) * 0.693147181f; // ln 2
    const float series =
        1.0f +
        f * (1.0f +
             f * (1.0f / 2 + f * (1.0f / 6 + f * (1.0f / 24 +
                                                  f * (1.0f / 120 + f * (1.0f / 720 + f * (1.0f / 5040)))))));
    return series * std::bit_cast<float>(static_cast<uint32_t>(n + 127) << 23);
}

// x^c for x in (0, 1] and c >= 1; 1 stays 1.
float Power(float x, float c) {
    if (x == 1.0f) return 1.0f;
    return Exp2(c * Log2(x));
}

} // namespace

float PadLookSample(int16_t sample) {
    const float value = static_cast<float>(sample);
    const float deadZone = IniSettings.padDeadZone;
    const float curve = IniSettings.padCurve;
    if (deadZone == kIniDefaults.padDeadZone && curve == kIniDefaults.padCurve) return value;
    const float full = static_cast<float>(kPadAxisFull);
    const float part = std::fabs(value) / full;
    if (part >= 1.0f) return value;
    if (part <= deadZone) return 0.0f;
    const float stretched = (part - deadZone) / (1.0f - deadZone);
    const float shaped = curve == 1.0f ? stretched : Power(stretched, curve);
    return std::copysign(shaped * full, value);
}

} // namespace vt
