// The simulated host session: lays the host image, loads the plug-in as the host's loader would and
// runs a scripted session, printing a per-frame trace of what the host sees.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/crosscheck.h"
#include "sim/frame.h"
#include "sim/host.h"
#include "sim/host_map.h"
#include "sim/session.h"

int main(int argc, char** argv) {
    // vantorel-sim --crosscheck FOLDER: the session both builds record for comparison.
    if (argc == 3 && std::strcmp(argv[1], "--crosscheck") == 0) return sim::RunCrossCheck(argv[2]);
    int edition = sim::kEdition10;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--edition=1.1") == 0) edition = sim::kEdition11;

    sim::Session session(edition);
    if (!session.Loaded()) {
        std::fprintf(stderr, "could not load the plug-in: %s\n", session.Error());
        return 1;
    }
    const uint32_t cameraSite = sim::map::kCameraProcessSite();
    const uint32_t target = cameraSite + 5 + sim::GetU32(cameraSite + 1);
    std::printf("host edition %s, plug-in loaded; camera site calls 0x%08X (%s)\n", edition == sim::kEdition11 ? "1.1" : "1.0",
                target, target >= 0x400000 && target < 0xA00000 ? "the host" : "the plug-in");
    std::printf("%6s %8s\n", "frame", "time_ms");
    for (int f = 0; f < 10; ++f) {
        sim::RunFrame(16);
        std::printf("%6u %8u\n", sim::Frames.frame, sim::GetU32(sim::map::kTimerMs()));
    }
    return 0;
}
