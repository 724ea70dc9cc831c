/*
 * Turns commands and C library error numbers into text for the tool's messages, keeping no state
 * between calls.
 */
#include "cfgtool/errors.h"

#include <cerrno>
#include <cstring>

namespace cfgtool {

std::string Command(const std::string& words) {
    std::string held = words;
    // A wrapper that breaks at spaces then sees "vantorel-cfg show" as one word.
    for (char& c : held)
        if (c == ' ') c = kKeepTogether;
    return held;
}

std::string Reason(int error) {
    switch (error) {
    // strerror would describe 0 as success, misleading in a failure message.
    case 0:
        return "unknown error";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EROFS:
        return "the disk is read-only";
    case ENOSPC:
        return "the disk is full";
    case ENOENT:
        return "no such file or folder";
    case EISDIR:
        return "it is a folder";
    case EEXIST:
        return "something of that name is in the way";
    case EBUSY:
        return "it is in use";
    // Only these errors keep the C library's own wording.
    default:
        return std::strerror(error);
    }
}

} // namespace cfgtool
