/*
 * Joins two sources to locate a variable in this process: the dynamic loader's list of loaded
 * objects gives the load base, and the symbol tables in the ELF file on disk give the offset. The
 * constructor settles the canonical path and the base once; Find rereads the file on each call and
 * adds the two. A base of 0 means the file was not found among the loaded objects, and Find then
 * answers 0 without opening it.
 */
#include "sim/programs/demo/plugin_symbols.h"

#include <elf.h>
#include <link.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace demo {

namespace {

struct Search {
    std::string path;
    uintptr_t base;
};

// Returning 1 ends the walk of dl_iterate_phdr, 0 moves on. Both sides go through realpath, so a
// symbolic link or a relative path still matches.
int FindBase(dl_phdr_info* info, size_t, void* data) {
    auto* s = static_cast<Search*>(data);
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
    char real[PATH_MAX];
    if (realpath(info->dlpi_name, real) == nullptr) return 0;
    if (s->path != real) return 0;
    s->base = info->dlpi_addr;
    return 1;
}

} // namespace

PluginInspector::PluginInspector(const std::string& pluginPath) {
    char real[PATH_MAX];
    path_ = realpath(pluginPath.c_str(), real) != nullptr ? std::string(real) : pluginPath;
    Search s{path_, 0};
    dl_iterate_phdr(&FindBase, &s);
    base_ = s.base;
}

uintptr_t PluginInspector::Find(const std::string& name) const {
    if (base_ == 0) return 0;
    std::ifstream in(path_, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < sizeof(Elf32_Ehdr)) return 0;
    Elf32_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS32) return 0;
    // A header that does not fit in the file stays zeroed, and the type test below then skips it.
    auto section = [&](size_t i) {
        Elf32_Shdr sh{};
        const size_t at = eh.e_shoff + i * eh.e_shentsize;
        if (at + sizeof sh <= file.size()) std::memcpy(&sh, file.data() + at, sizeof sh);
        return sh;
    };
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf32_Shdr sh = section(i);
        if (sh.sh_type != SHT_SYMTAB && sh.sh_type != SHT_DYNSYM) continue;
        const Elf32_Shdr strings = section(sh.sh_link);
        for (size_t k = 0; k * sizeof(Elf32_Sym) + sizeof(Elf32_Sym) <= sh.sh_size; ++k) {
            Elf32_Sym sym;
            const size_t at = sh.sh_offset + k * sizeof(Elf32_Sym);
            if (at + sizeof sym > file.size()) break;
            std::memcpy(&sym, file.data() + at, sizeof sym);
            const size_t nameAt = strings.sh_offset + sym.st_name;
            if (nameAt >= file.size() || sym.st_value == 0) continue;
            // st_value counts from the load base: 0x4010 in an object loaded at 0xf7000000 gives
            // 0xf7004010.
            if (std::strncmp(file.data() + nameAt, name.c_str(), file.size() - nameAt) == 0)
                return base_ + sym.st_value;
        }
    }
    return 0;
}

} // namespace demo
