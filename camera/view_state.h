// The first-person view of the current camera frame: its kind (and the previous frame's) and the
// field of view the host is handed while the mode is on. Only the camera writes it: the frame's view
// decision and the field of view's step every camera frame, and the camera's part of entering and
// leaving the mode (camera/frame.h). The mode controller reads the field of view.
#pragma once

#include <cstdint>

namespace vt {

// The kind of first-person view of the current camera frame.
enum ViewKind : uint8_t { None = 0, OnFoot = 1, Animated = 2, InVehicle = 3 };

struct ViewStateBlock {
    uint8_t previousViewKind; // ViewKind of the previous camera frame
    uint8_t viewKind;         // ViewKind of the current camera frame; None while the mode is off
    float currentFov;         // degrees, while the mode is on
};

// Zero at load. Defined with the frame composition (camera/frame.cpp).
extern ViewStateBlock ViewState;

} // namespace vt
