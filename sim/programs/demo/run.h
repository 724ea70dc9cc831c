// The demo program: runs the built-in session (or a scenario file) in the simulated host with the
// plug-in loaded, and writes what the host camera saw.
#pragma once

#include <cstdio>
#include <string>

#include "sim/programs/demo/canvas.h"
#include "sim/programs/demo/recorder.h"

namespace demo {

int Main(int argc, char** argv);

// The program's usage, for --help (on stdout) and after a mistake in the options (on stderr).
void Usage(std::FILE* to);

// The host edition an --edition option at argv[i] names ("--edition 1.1" or "--edition=1.1"; i moves
// past its value): sim::kEdition10 or kEdition11, 0 when argv[i] is no --edition option, and -1, with a
// message, for an edition that is not there.
int EditionOption(int argc, char** argv, int& i);

// The options of the mode trace (--mode-trace itself, --edition, --out FOLDER): -1 when it is to run,
// with `edition` and `folder` ("" for the current one) set; else the status to end with, 0 after
// --help and 2 after a mistake, which is named.
int ModeTraceOptions(int argc, char** argv, int& edition, std::string& folder);

// The bar under the picture, kBarHeight pixels from `top` down: the caption, and under it the host
// time, whose camera it is, the view kind, yaw, pitch, field of view and the window.
constexpr int kBarHeight = 36;
void DrawBar(Canvas& out, int top, const TraceRow& r);

} // namespace demo
