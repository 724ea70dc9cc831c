// The simulated host session: lays the host image, loads the plug-in as the host's loader would and
// runs a scripted session, writing what the host camera saw (frames, video, trace, plot).
#include "sim/demo/demo.h"

int main(int argc, char** argv) {
    return demo::Main(argc, argv);
}
