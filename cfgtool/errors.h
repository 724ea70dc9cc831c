// The two ways a command can fail: what the player typed (exit status 2) and the file itself
// (exit status 1). Either way the settings file is left as it was.
#pragma once

#include <stdexcept>
#include <string>

namespace cfgtool {

// A message of one or more lines, each printed after the program's name, and then one pointer to
// where to read on: the message's own (`ownPointer`: it ends with one, "(vantorel-cfg show lists the
// fields)") or else the usage's.
struct BadInput : std::runtime_error {
    explicit BadInput(const std::string& message, bool pointer = false)
        : std::runtime_error(message), ownPointer(pointer) {}
    bool ownPointer;
};

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A command for the player to type, in a message: kept on one line when the message is wrapped for
// the console (its spaces are held together by kKeepTogether, which is printed as a space).
constexpr char kKeepTogether = '\x1f';
std::string Command(const std::string& words);

// A C library error in the tool's own words, the same in the Linux and the Windows build (whose C
// libraries word some errors differently).
std::string Reason(int error);

} // namespace cfgtool
