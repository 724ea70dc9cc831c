// The demo program: runs the built-in session (or a scenario file) in the simulated host with the
// plug-in loaded, and writes what the host camera saw.
#pragma once

#include "sim/programs/demo/canvas.h"
#include "sim/programs/demo/recorder.h"

namespace demo {

int Main(int argc, char** argv);

// The host edition an --edition option at argv[i] names ("--edition 1.1" or "--edition=1.1"; i moves
// past its value): sim::kEdition10 or kEdition11, 0 when argv[i] is no --edition option, and -1, with a
// message, for an edition that is not there.
int EditionOption(int argc, char** argv, int& i);

// The bar under the picture, kBarHeight pixels from `top` down: the caption, and under it the host
// time, whose camera it is, the view kind, yaw, pitch, field of view and the window.
constexpr int kBarHeight = 36;
void DrawBar(Canvas& out, int top, const TraceRow& r);

} // namespace demo
