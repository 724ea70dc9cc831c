// The demo program: runs the built-in session (or a scenario file) in the simulated host with the
// plug-in loaded, and writes what the host camera saw.
#pragma once

#include "sim/programs/demo/canvas.h"
#include "sim/programs/demo/recorder.h"

namespace demo {

int Main(int argc, char** argv);

// The bar under the picture, kBarHeight pixels from `top` down: the caption, and under it the host
// time, whose camera it is, the view kind, yaw, pitch, field of view and the window.
constexpr int kBarHeight = 36;
void DrawBar(Canvas& out, int top, const TraceRow& r);

} // namespace demo
