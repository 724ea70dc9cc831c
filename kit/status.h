// What a kit operation that changes the host reports: that it was done, or why it was not. The type
// is [[nodiscard]], so every caller looks at it: start-up logs a failure and installs nothing more,
// a handler logs it.
#pragma once

#include <cstdint>

namespace vt {

enum class [[nodiscard]] Status : uint8_t{
    Ok,
    ThunkSlotsUsedUp, // every entry stub of the event thunk stands for a hooked site already
    HandlerListFull,  // the event's list holds kMaxEventHandlers handlers already
    NotWritable,      // the bytes could not be made writable; nothing was written
    Changed,          // the bytes were not what the plug-in expects there (another plug-in changed
                      // them); nothing was written
};

// The first of two results that is not Ok, for a run of writes that goes on past a failure.
constexpr Status FirstFailure(Status first, Status next) {
    return first != Status::Ok ? first : next;
}

// A few words for the log ("the game's code could not be made writable").
[[nodiscard]] const char* StatusText(Status status);

} // namespace vt
