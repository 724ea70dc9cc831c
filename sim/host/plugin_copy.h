// A second copy of the plug-in in the same game, as players' game folders hold one: the plug-in's file
// copied under another name (Vantorel (1).asi beside Vantorel.asi) or into another folder
// (scripts\Vantorel.asi), which the loader takes for another module and loads beside the first.
#pragma once

#include <filesystem>
#include <string>

namespace sim {

// The plug-in's file the simulator loads by default (DefaultPluginPath), as a path to copy from: a
// relative one is beside the program, where the Windows loader finds it.
std::filesystem::path PluginFile();

// Copies the plug-in's file to `to`, making its folder; false when it could not be copied.
bool CopyPlugin(const std::filesystem::path& to);

// How the plug-in's log names a plug-in at `path`: from the game's folder (GameFile's) when it lies
// there, else whole, with the system's separators.
std::string NamedInLog(const std::filesystem::path& path);

} // namespace sim
