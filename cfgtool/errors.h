// The two ways a command can fail: what the player typed (exit status 2) and the file itself
// (exit status 1). Either way the settings file is left as it was.
#pragma once

#include <stdexcept>

namespace cfgtool {

struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace cfgtool
