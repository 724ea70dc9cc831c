// What the demo measures of the camera while a scenario's `measure NAME` is in force, for the
// summary: the camera's height over the character (its sway, peak to peak, over the last run cycle of
// the stretch; after a crouch, how soon it settled at its new height) and the camera's roll (its
// right row's upward component).
#pragma once

#include <string>
#include <vector>

namespace demo {

// Starts a measured stretch named `name`; "off" ends the current one.
void StartMeasuring(const std::string& name);
// The crouch began in this frame (the settling time is counted from it).
void NoteCrouch(unsigned timeMs);
// One frame of the stretch: host time, the camera's height over the character (metres), the
// upward component of its right row, and whether the player sits in a vehicle.
void Measure(unsigned timeMs, float height, float rightUp, bool inVehicle);
// One line per measured stretch: in a vehicle the camera's roll; after a crouch how soon the camera
// settled; else the sway over the gait's cycle.
std::vector<std::string> MeasuredLines();

} // namespace demo
