// The COFF side of plugin_symbols.h: the symbol table GNU ld keeps in an unstripped DLL, whose values
// are offsets into their section; the section's place in the loaded image gives the address.
#include "sim/host/plugin_symbols.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sim {

namespace {

#pragma pack(push, 2)
struct CoffSymbol {    // IMAGE_SYMBOL, 18 bytes
    char shortName[8]; // a name of up to 8 bytes, or 4 zero bytes and an offset into the string table
    uint32_t value;
    int16_t section; // 1-based
    uint16_t type;
    uint8_t storageClass;
    uint8_t auxiliaryCount;
};
#pragma pack(pop)
static_assert(sizeof(CoffSymbol) == 18);

} // namespace

uintptr_t PluginVariable(void* pluginHandle, const char* mangledName) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(pluginHandle), path, sizeof path);
    if (pluginHandle == nullptr || length == 0 || length >= sizeof path) return 0;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* base = static_cast<const uint8_t*>(pluginHandle);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_FILE_HEADER& header = nt->FileHeader;
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    const size_t table = header.PointerToSymbolTable;
    const size_t strings = table + size_t{header.NumberOfSymbols} * sizeof(CoffSymbol);
    if (table == 0 || strings > file.size()) return 0;
    const std::string wanted = std::string("_") + mangledName;
    for (size_t i = 0; i < header.NumberOfSymbols; ++i) {
        CoffSymbol s;
        std::memcpy(&s, file.data() + table + i * sizeof s, sizeof s);
        const size_t skip = s.auxiliaryCount;
        if (s.section >= 1 && s.section <= header.NumberOfSections) {
            std::string name;
            uint32_t zero = 0, offset = 0;
            std::memcpy(&zero, s.shortName, 4);
            std::memcpy(&offset, s.shortName + 4, 4);
            if (zero != 0)
                name.assign(s.shortName, strnlen(s.shortName, sizeof s.shortName));
            else if (strings + offset < file.size())
                name.assign(file.data() + strings + offset,
                            strnlen(file.data() + strings + offset, file.size() - strings - offset));
            if (name == wanted)
                return reinterpret_cast<uintptr_t>(base) + sections[s.section - 1].VirtualAddress + s.value;
        }
        i += skip;
    }
    return 0;
}

} // namespace sim
