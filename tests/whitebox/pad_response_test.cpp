// The pad look's response curve against the power computed in double precision: the plug-in takes the
// power by steps of its own (the same bits on both builds, which the cross-check compares), and they
// must stay within a few units in the last place of a float of the true value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "camera/pad_response.h"
#include "settings/ini_values.h"

namespace {

TEST(PadResponse, TheCurveIsThePowerOfTheStretchedDeflection) {
    const float deadZones[] = {0.0f, 0.1f, 0.25f, 0.5f};
    const float curves[] = {1.0f, 1.3f, 2.0f, 2.5f, 2.999f, 3.0f};
    for (float deadZone : deadZones)
        for (float curve : curves) {
            vt::IniSettings = vt::kIniDefaults;
            vt::IniSettings.padDeadZone = deadZone;
            vt::IniSettings.padCurve = curve;
            for (int sample = -170; sample <= 170; ++sample) {
                const double part = std::fabs(sample) / 128.0;
                double expected = sample; // at or past full deflection: as it is
                if (part < 1.0)
                    expected =
                        part <= deadZone
                            ? 0.0
                            : std::copysign(128.0 * std::pow((part - deadZone) / (1.0 - deadZone), curve),
                                            sample);
                const float got = vt::PadLookSample(static_cast<int16_t>(sample));
                ASSERT_NEAR(got, expected, std::fabs(expected) * 2e-6 + 1e-30)
                    << "dead zone " << deadZone << ", curve " << curve << ", sample " << sample;
            }
        }
    vt::IniSettings = vt::kIniDefaults;
}

} // namespace
