#include "camera/pad_response.h"

#include <cmath>

#include "kit/host_pad.h"
#include "settings/ini_values.h"

namespace vt {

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
    const float shaped =
        static_cast<float>(std::pow(static_cast<double>(stretched), static_cast<double>(curve)));
    return std::copysign(shaped * full, value);
}

} // namespace vt
