#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "sim/host/os.h"

namespace sim {

namespace {
// Set only after a successful mapping, so a failed attempt can be repeated, while a repeat after
// success does not find the range taken by the simulator itself.
bool g_mapped = false;
}

bool MapHostImage() {
    if (g_mapped) return true;
    void* want = reinterpret_cast<void*>(static_cast<uintptr_t>(kImageBegin));
    void* got = mmap(want, kImageEnd - kImageBegin, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (got != want) return false;
    // The executable's header page, which the loader maps read-only; laying gives the rest its
    // protections.
    mprotect(want, kLaidBegin - kImageBegin, PROT_READ);
    g_mapped = true;
    return true;
}

void* LoadPlugin(const char* path) {
    // RTLD_NOW resolves all functions during the load, so a missing one fails here, and the GOT
    // slots hold real addresses by the time ReplacePluginImport saves them.
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

bool UnloadPlugin(void* handle) {
    return dlclose(handle) == 0;
}

bool PluginStillLoaded(const char* path) {
    // RTLD_NOLOAD loads nothing, but a hit still adds a reference, which the dlclose below gives
    // back; without that the plug-in could not be unloaded.
    void* h = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr) return false;
    dlclose(h);
    return true;
}

const char* LoaderError() {
    // dlerror clears the message as it returns it, so a second call in a row gives null.
    return dlerror();
}

const char* ProgramFile() {
    static char path[512];
    if (path[0] == '\0') {
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        path[n > 0 ? n : 0] = '\0';
    }
    return path;
}

namespace {
char g_placedGame[512];
}

const char* GameFile() {
    return g_placedGame[0] != '\0' ? g_placedGame : ProgramFile();
}

bool PlaceGame(const char* file) {
    if (file == nullptr) file = "";
    if (std::strlen(file) >= sizeof g_placedGame) return false;
    std::strcpy(g_placedGame, file);
    return true;
}

void* PluginProc(void* handle, const char* name) {
    return dlsym(handle, name);
}

bool PluginRange(void* handle, uint32_t& begin, uint32_t& end) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return false;
    struct Query {
        uintptr_t base;
        uintptr_t low, high;
        bool found;
    } q{map->l_addr, 0, 0, false};
    // Walks the loaded objects until one has the plug-in's load base, then takes the span of its
    // PT_LOAD segments. With base 0xF7000000 and segments at offsets 0 (size 0x1000) and 0x2000
    // (size 0x800), the range is 0xF7000000 to 0xF7002800.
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
            // A non-zero return ends the walk.
            return 1;
        },
        &q);
    if (!q.found) return false;
    begin = static_cast<uint32_t>(q.low);
    end = static_cast<uint32_t>(q.high);
    return true;
}

// The shared object's relocations that fill a GOT slot with a function's address (the PLT's jump slots
// and GOT entries of functions whose address is taken) name the function by its dynamic symbol.
void* ReplacePluginImport(void* handle, const char* name, void* replacement) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return nullptr;
    // The loader has relocated most of these entries in place already; an offset is taken as one.
    const auto at = [map](ElfW(Addr) p) { return p < map->l_addr ? p + map->l_addr : p; };
    // Zero stands for a tag the dynamic section does not have.
    ElfW(Addr) symbols = 0, strings = 0, plt = 0, pltSize = 0, rel = 0, relSize = 0;
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
        case DT_SYMTAB:
            symbols = at(d->d_un.d_ptr);
            break;
        case DT_STRTAB:
            strings = at(d->d_un.d_ptr);
            break;
        case DT_JMPREL:
            plt = at(d->d_un.d_ptr);
            break;
        case DT_PLTRELSZ:
            pltSize = d->d_un.d_val;
            break;
        case DT_REL:
            rel = at(d->d_un.d_ptr);
            break;
        case DT_RELSZ:
            relSize = d->d_un.d_val;
            break;
        default:
            break;
        }
    }
    if (symbols == 0 || strings == 0) return nullptr;
    void* previous = nullptr;
    const long page = sysconf(_SC_PAGESIZE);
    for (const auto& [table, size] : {std::pair{plt, pltSize}, std::pair{rel, relSize}}) {
        const auto* r = reinterpret_cast<const ElfW(Rel)*>(table);
        // The table sizes are in bytes: 40 bytes of 8-byte entries make 5 relocations. An absent
        // table is skipped.
        for (size_t i = 0; table != 0 && i < size / sizeof(ElfW(Rel)); ++i) {
            const unsigned type = ELF32_R_TYPE(r[i].r_info);
            if (type != R_386_JMP_SLOT && type != R_386_GLOB_DAT) continue;
            const auto* symbol = reinterpret_cast<const ElfW(Sym)*>(symbols) + ELF32_R_SYM(r[i].r_info);
            if (std::strcmp(reinterpret_cast<const char*>(strings) + symbol->st_name, name) != 0) continue;
            void** slot = reinterpret_cast<void**>(map->l_addr + r[i].r_offset);
            // GOT entries may lie in the part the loader made read-only after relocating.
            const uintptr_t first = reinterpret_cast<uintptr_t>(slot) & ~static_cast<uintptr_t>(page - 1);
            // mprotect needs a page-aligned address: with 4096-byte pages, a slot at 0x5678 gives
            // 0x5000.
            mprotect(reinterpret_cast<void*>(first), static_cast<size_t>(page), PROT_READ | PROT_WRITE);
            // A function can have a slot in both tables; all are redirected, and the first one's
            // old value is returned.
            if (previous == nullptr) previous = *slot;
            *slot = replacement;
        }
    }
    return previous;
}

double NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

bool StampOf(const char* path, FileStamp& stamp) {
    struct stat st {};
    if (stat(path, &st) != 0) return false;
    // Seconds are widened before multiplying, so 2 s and 5 ns become 2000000005. A file counts as
    // read-only when none of its three write bits is set.
    stamp = {static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                 static_cast<uint64_t>(st.st_mtim.tv_nsec),
             (st.st_mode & 0222) == 0, S_ISDIR(st.st_mode), static_cast<uint64_t>(st.st_size)};
    return true;
}

bool SetReadOnly(const char* path, bool readOnly) {
    struct stat st {};
    if (stat(path, &st) != 0) return false;
    // The other mode bits are kept: 0644 becomes 0444, and 0444 becomes 0644 again.
    const mode_t mode = readOnly ? (st.st_mode & 07555) : (st.st_mode | 0200);
    return chmod(path, mode) == 0;
}

bool MakeFolder(const char* path) {
    return mkdir(path, 0777) == 0 || errno == EEXIST;
}

bool EnterFolder(const char* path) {
    return MakeFolder(path) && chdir(path) == 0;
}

unsigned long ProcessId() {
    return static_cast<unsigned long>(getpid());
}

bool SetProcessVariable(const char* name, const char* value) {
    return setenv(name, value, 1) == 0;
}

} // namespace sim
