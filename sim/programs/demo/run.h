// The demo program: runs the built-in session (or a scenario file) in the simulated host with the
// plug-in loaded, and writes what the host camera saw.
#pragma once

namespace demo {

int Main(int argc, char** argv);

} // namespace demo
