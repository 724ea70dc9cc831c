// Load-time entry of the Linux shared object: start-up runs as soon as the loader has mapped the
// library, as it does from DllMain in the Windows build.
#include "plugin/startup.h"

__attribute__((constructor)) static void VantorelLoad() {
    vt::StartUp();
}
