// The field of view the host is handed in first-person mode, as a test of the settings record reads
// it through the host: the mode is entered afresh (zoomed all the way out and back in), the host's
// field-of-view site is called, and the mode is left again.
#pragma once

#include <cstring>

#include "kit/host_call.h"
#include "sim/host/frame.h"
#include "sim/host/routines.h"
#include "sim/host/sites.h"
#include "sim/world/camera.h"

// The record's field of view as of the frame before the call: the mode copies it on entering.
inline float FovInMode() {
    sim::CameraNext = {.zoom = 4.0f};
    sim::RunFrame(16);
    sim::CameraNext = {.zoom = 1.0f};
    sim::RunFrame(16);
    vt::CallCdecl<float>(sim::Pieces.fov[0], 1.0f);
    float fov;
    std::memcpy(&fov, &sim::Routines.fovRoutine.args[0], 4);
    sim::CameraNext = {.zoom = 4.0f};
    sim::RunFrame(16);
    return fov;
}
