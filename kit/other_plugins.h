// Living beside other plug-ins. A game folder holds many, loaded before and after this one, and some
// change the same places of the host's code: a call redirected to their own code, a jump written
// over host instructions, a value changed. Where another plug-in's hook leads is told here: into
// another module (a plug-in's file), into memory of no module (code a plug-in allocated) or into the
// game's own module (a cave of a patched executable, or of a plug-in that used the module's padding).
// Whose bytes stand at a place is judged with the place's record (kit/place.h).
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

// What holds the code a hook leads into.
enum class Destination : uint8_t {
    Nowhere,     // no code: memory not committed, or not executable (bytes of no hook)
    GameModule,  // the game's own module (a cave of a patched executable, or the game's own code)
    OtherModule, // another module: a plug-in's file
    NoModule,    // executable memory of no module: code a plug-in allocated
};
[[nodiscard]] Destination WhereItLeads(uint32_t target);

// One line of the log for a call or table entry that another plug-in placed and the plug-in keeps in
// the chain: where it is, `kind` ("call" or "entry") and the file it leads into.
void LogKeptInChain(uint32_t address, const char* kind, uint32_t target);

} // namespace vt
