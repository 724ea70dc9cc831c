// Reading a few of the loaded plug-in's own variables for the demo's trace (the view kind and
// whether the window is open are not visible in host memory). The plug-in exports nothing, so the
// variables are found by name in the symbol table of its file and located by its load address.
#pragma once

#include <cstdint>
#include <string>

namespace demo {

class PluginInspector {
  public:
    // Finds the symbols in `pluginPath` (an ELF file loaded in this process).
    explicit PluginInspector(const std::string& pluginPath);

    // Address of the variable with that (mangled) name in the loaded plug-in, 0 when unknown.
    [[nodiscard]] uintptr_t Find(const std::string& mangledName) const;

  private:
    std::string path_;
    uintptr_t base_ = 0;
};

} // namespace demo
