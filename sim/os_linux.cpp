/*
 * Serves the simulator's system needs with one anonymous mapping at the host's fixed addresses and
 * with the dynamic loader's own calls.
 */
#include <dlfcn.h>
#include <sys/mman.h>

#include "sim/os.h"

namespace sim {

namespace {
bool g_mapped = false;
}

bool MapHostImage() {
    if (g_mapped) return true;
    void* want = reinterpret_cast<void*>(static_cast<uintptr_t>(kImageBegin));
    void* got = mmap(want, kImageEnd - kImageBegin, PROT_READ | PROT_WRITE | PROT_EXEC,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    // With MAP_FIXED_NOREPLACE an occupied range fails; a kernel without the flag may map
    // elsewhere, hence the comparison.
    if (got != want) return false;
    g_mapped = true;
    return true;
}

void UnprotectHostImage() {
    mprotect(reinterpret_cast<void*>(static_cast<uintptr_t>(kImageBegin)), kImageEnd - kImageBegin,
             PROT_READ | PROT_WRITE | PROT_EXEC);
}

void* LoadPlugin(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

bool UnloadPlugin(void* handle) { return dlclose(handle) == 0; }

bool PluginStillLoaded(const char* path) {
    void* h = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr) return false;
    // The successful dlopen added a reference, which must be given back.
    dlclose(h);
    return true;
}

const char* LoaderError() { return dlerror(); }

} // namespace sim
