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

// Zero at start, never reset as a whole; only the camera writes it. Defined with the frame
// composition (camera/frame.cpp), whose view decision sets or takes over the angles when the view
// changes and which zeroes footPitch on entering the mode (EnterView); the look on foot
// (on_foot_look.cpp) and in a vehicle (in_vehicle_look.cpp) turn them every frame, and the in-vehicle
// look restarts its idle wait when the mode controller finds the host's clock gone back
// (RestartIdleWait).
extern LookStateBlock LookState;

} // namespace vt
