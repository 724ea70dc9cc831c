// The ELF side of plugin_symbols.h: the symbol table of the shared object's file, the loader's base.
#include "sim/host/plugin_symbols.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace sim {

uintptr_t PluginVariable(void* pluginHandle, const char* mangledName) {
    link_map* map = nullptr;
    if (pluginHandle == nullptr || dlinfo(pluginHandle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return 0;
    // The file is read whole because the full symbol table is not part of what the loader maps
    // into memory.
    std::ifstream in(map->l_name, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf32_Ehdr eh{};
    if (file.size() < sizeof eh) return 0;
    std::memcpy(&eh, file.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS32) return 0;
    // A header that would reach past the end of the file comes back all zero, so its type is
    // SHT_NULL and the loop below skips it.
    const auto section = [&](size_t i) {
        Elf32_Shdr sh{};
        const size_t at = eh.e_shoff + i * eh.e_shentsize;
        if (at + sizeof sh <= file.size()) std::memcpy(&sh, file.data() + at, sizeof sh);
        return sh;
    };
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf32_Shdr sh = section(i);
        if (sh.sh_type != SHT_SYMTAB && sh.sh_type != SHT_DYNSYM) continue;
        const Elf32_Shdr strings = section(sh.sh_link);
        for (size_t at = sh.sh_offset; at + sizeof(Elf32_Sym) <= sh.sh_offset + sh.sh_size;
             at += sizeof(Elf32_Sym)) {
            Elf32_Sym sym;
            if (at + sizeof sym > file.size()) break;
            std::memcpy(&sym, file.data() + at, sizeof sym);
            const size_t nameAt = strings.sh_offset + sym.st_name;
            // An undefined symbol refers to another module and has no address in this one.
            if (nameAt >= file.size() || sym.st_value == 0 || sym.st_shndx == SHN_UNDEF) continue;
            // The comparison takes in the terminating zero, so a longer name with the same start
            // does not match. Symbol values count from the load base: 0x4010 with the base at
            // 0xF7000000 gives 0xF7004010.
            if (std::strncmp(file.data() + nameAt, mangledName, file.size() - nameAt) == 0)
                return map->l_addr + sym.st_value;
        }
    }
    return 0;
}

} // namespace sim
