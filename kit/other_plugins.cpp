/*
 * Asks Windows which loaded module an address belongs to and turns the answer into a path, a file
 * name or a Destination. ModuleOf is the base of the other lookups, with 0 standing for memory of
 * no module. Nothing is cached, so each answer holds only for the moment of the call.
 */
#include "kit/other_plugins.h"

#include <cstdio>
#include <cstring>

#include "kit/host_address.h"
#include "kit/log.h"
#include "kit/readable.h"
#include "platform/winapi.h"

namespace vt {

uint32_t ModuleOf(uint32_t address) {
    HMODULE module = nullptr;
    // The unchanged-refcount flag takes no reference, so there is no handle to free, but nothing
    // keeps the module loaded either.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const char*>(AsPointer(address)), &module))
        return 0;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module));
}

bool ModulePathOf(uint32_t address, char (&path)[kModulePathLength]) {
    const uint32_t module = ModuleOf(address);
    if (module == 0) return false;
    const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(AsPointer(module)), path, sizeof path);
    // A path that does not fit returns the full buffer size, 260, so this also keeps path[length]
    // inside the array.
    if (length == 0 || length >= sizeof path) return false;
    path[length] = '\0';
    return true;
}

bool InHostModule(uint32_t address) {
    const uint32_t module = ModuleOf(address);
    return module != 0 && module == HostModuleBase();
}

bool ModuleNameOf(uint32_t address, char (&name)[kModuleNameLength]) {
    // Filled before any return, because LogKeptInChain prints the name without checking the
    // result.
    std::snprintf(name, sizeof name, "code outside any module");
    if (ModuleOf(address) == 0) return false;
    char path[kModulePathLength];
    if (!ModulePathOf(address, path)) {
        std::snprintf(name, sizeof name, "another module");
        return false;
    }
    const char* file = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') file = p + 1;
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof name - 1), file);
    return true;
}

Destination WhereItLeads(uint32_t target) {
    // Tested first, since a module's data pages also belong to a module.
    if (!Executable(target)) return Destination::Nowhere;
    const uint32_t module = ModuleOf(target);
    if (module == 0) return Destination::NoModule;
    return module == HostModuleBase() ? Destination::GameModule : Destination::OtherModule;
}

void LogKeptInChain(uint32_t address, const char* kind, uint32_t target) {
    char module[kModuleNameLength];
    ModuleNameOf(target, module);
    LogLine("at 0x%08X another plug-in's %s leads into %s: kept, Vantorel calls on to it",
            static_cast<unsigned>(address), kind, module);
}

} // namespace vt
