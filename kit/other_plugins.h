// Living beside other plug-ins. A game folder holds many, loaded before and after this one, and some
// change the same places of the host's code: a call redirected to their own code, a jump written
// over host instructions, a value changed. What another plug-in put there is told apart from the
// host's own code by where it leads: a call or jump of the host's stays inside the host's module,
// one that leads into another module (a plug-in's file) or into memory of no module (code a plug-in
// allocated) was placed by a plug-in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vt {

// True when `address` lies in the host's own module, the executable GetModuleHandleA(nullptr) names.
[[nodiscard]] bool InHostModule(uint32_t address);

// The module `address` lies in, as its handle (the address it is loaded at); 0 for memory of no module.
[[nodiscard]] uint32_t ModuleOf(uint32_t address);

// The path of the file of the module `address` lies in, as the system gives it; false for memory of no
// module and for a path that does not fit a Windows path.
constexpr size_t kModulePathLength = 260;
[[nodiscard]] bool ModulePathOf(uint32_t address, char (&path)[kModulePathLength]);

// The file name (without its folder) of the module `address` lies in, or "code outside any module"
// ("another module" when its file's path does not fit a Windows path). True when `name` is the
// module's file name.
constexpr size_t kModuleNameLength = 64;
bool ModuleNameOf(uint32_t address, char (&name)[kModuleNameLength]);

// A 5-byte call or jump (0xE8 or 0xE9 and a 32-bit displacement) that leads outside the host's module.
struct ForeignCode {
    uint32_t at; // its first byte
    uint8_t bytes[5];
    uint32_t target; // where it leads
};

// Another plug-in's call or jump that starts at `address`. For a place whose host bytes are not known
// here: no host instruction there leads outside the host's module.
[[nodiscard]] bool ForeignCodeAt(uint32_t address, ForeignCode& found);

// What explains bytes that are not the host's at [address, address + count): another plug-in's call
// or jump that starts there or up to four bytes before and whose five bytes overlap the range; the
// first one, from the lowest address up. Reads only bytes the process has readable.
[[nodiscard]] bool FindForeignCode(uint32_t address, size_t count, ForeignCode& found);

// One line of the log for the `count` bytes of the host's code at `address` that do not hold what
// the plug-in expects there: another plug-in's call or jump over them (FindForeignCode), with the file
// it leads into, or else the bytes found and the `expectedCount` bytes `expected` (the host's own
// bytes, or what the plug-in wrote there), or only the bytes found when `expected` is null; then
// `consequence`, what the plug-in does about it.
void LogChangedPlace(uint32_t address, size_t count, const uint8_t* expected, size_t expectedCount,
                     const char* consequence);
// The same for another plug-in's call or jump already found over the place at `address`.
void LogForeignCode(uint32_t address, const ForeignCode& foreign, const char* consequence);

// One line of the log for a call or table entry that another plug-in placed and the plug-in keeps in
// the chain: where it is, `kind` ("call" or "entry") and the file it leads into.
void LogKeptInChain(uint32_t address, const char* kind, uint32_t target);

} // namespace vt
