#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sim/host/os.h"

namespace sim {

namespace {
bool g_mapped = false;
}

bool MapHostImage() {
    if (g_mapped) return true;
    void* want = reinterpret_cast<void*>(static_cast<uintptr_t>(kImageBegin));
    void* got = mmap(want, kImageEnd - kImageBegin, PROT_READ | PROT_WRITE | PROT_EXEC,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (got != want) return false;
    g_mapped = true;
    return true;
}

void UnprotectHostImage() {
    mprotect(reinterpret_cast<void*>(static_cast<uintptr_t>(kLaidBegin)), kImageEnd - kLaidBegin,
             PROT_READ | PROT_WRITE | PROT_EXEC);
}

void* LoadPlugin(const char* path) {
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

bool UnloadPlugin(void* handle) {
    return dlclose(handle) == 0;
}

bool PluginStillLoaded(const char* path) {
    void* h = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr) return false;
    dlclose(h);
    return true;
}

const char* LoaderError() {
    return dlerror();
}

bool PluginRange(void* handle, uint32_t& begin, uint32_t& end) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return false;
    struct Query {
        uintptr_t base;
        uintptr_t low, high;
        bool found;
    } q{map->l_addr, 0, 0, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* query = static_cast<Query*>(data);
            if (info->dlpi_addr != query->base || info->dlpi_phnum == 0) return 0;
            uintptr_t low = UINTPTR_MAX, high = 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD) continue;
                low = std::min<uintptr_t>(low, info->dlpi_addr + ph.p_vaddr);
                high = std::max<uintptr_t>(high, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
            }
            if (high == 0) return 0;
            *query = {query->base, low, high, true};
            return 1;
        },
        &q);
    if (!q.found) return false;
    begin = static_cast<uint32_t>(q.low);
    end = static_cast<uint32_t>(q.high);
    return true;
}

bool MakeFolder(const char* path) {
    return mkdir(path, 0777) == 0 || errno == EEXIST;
}

bool EnterFolder(const char* path) {
    return MakeFolder(path) && chdir(path) == 0;
}

} // namespace sim
