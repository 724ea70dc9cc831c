// The camera's own look angles and in-vehicle look state (degrees), kept for the whole process.
#pragma once

#include <cstdint>

namespace vt {

struct LookStateBlock {
    float footYaw;    // on foot: 0 faces world +Y, positive turns left
    float footPitch;  // on foot: positive looks up
    float vehicleYaw; // in a vehicle, relative to the vehicle
    float vehiclePitch;
    int32_t lastMouseActivityMs; // host time of the last in-vehicle look activity
    uint8_t recentring;          // in-vehicle automatic re-centring under way
    float lookAround;            // 0, 1.0 while look-behind drives the view, 0.5 for look-left/right
};

// Zero at start; owned by the frame composition (camera/frame.cpp).
extern LookStateBlock LookState;

} // namespace vt
