// The cross-check program, the same source in both builds: build/linux32/vantorel-crosscheck with
// vantorel.so and build/win32/vantorel-sim.exe with Vantorel.asi. It links the simulator and nothing
// else (the demo program adds host behaviour of its own), so both run the same simulated host.
//
//   vantorel-crosscheck --crosscheck FOLDER     (vantorel-sim.exe --crosscheck FOLDER under Windows)
#include <cstdio>
#include <cstring>

#include "sim/programs/crosscheck/run.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0); // a crash loses no line
    if (argc == 3 && std::strcmp(argv[1], "--crosscheck") == 0) return sim::RunCrossCheck(argv[2]);
    std::fprintf(stderr, "usage: %s --crosscheck FOLDER\n", argc > 0 ? argv[0] : "vantorel-crosscheck");
    return 2;
}
