// The loaded plug-in's own variables, found by name. The plug-in exports nothing, so a variable is
// looked up in the symbol table its file keeps (the ELF symbol table of vantorel.so, the COFF symbol
// table of the unstripped Vantorel.asi) and placed by where the loader put the plug-in. For programs
// that show or check the plug-in's state beside what the host sees; plugin_symbols_linux.cpp and
// plugin_symbols_windows.cpp read the two formats.
#pragma once

#include <cstdint>

namespace sim {

// The address of the loaded plug-in's variable with this name, mangled as the Linux build spells it
// (the Windows build's COFF names carry a leading '_' more, which is added here); 0 when the file
// keeps no symbol table or no such symbol.
uintptr_t PluginVariable(void* pluginHandle, const char* mangledName);

// The plug-in's variables the simulator's programs read: vt::settingsWindowOpen (the demo's trace,
// whose window column shows "?" when it is not found) and vt::SettingsRecord (the soak and the fuzz
// corpus's trace). A rename in the plug-in is made here too.
inline constexpr const char* kSettingsWindowOpenSymbol = "_ZN2vt18settingsWindowOpenE";
inline constexpr const char* kSettingsRecordSymbol = "_ZN2vt14SettingsRecordE";
// vt::IdleCopyName(), a function: in the copy of the plug-in that runs, the file of a second copy that
// found it and installed nothing (the tests of two copies in one game call it).
inline constexpr const char* kIdleCopyNameSymbol = "_ZN2vt12IdleCopyNameEv";

} // namespace sim
