// File paths as the host's code passes them ('\' between folders) in the form the simulator's file
// functions take: the host's loader and the file functions the plug-in calls find the same file.
#pragma once

#include <string>

namespace sim {

inline std::string HostPath(const char* path) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

} // namespace sim
