/*
 * Words each Status as a string literal, which the caller need not free.
 */
#include "kit/status.h"

namespace vt {

const char* StatusText(Status status) {
    switch (status) {
    case Status::Ok:
        return "done";
    case Status::ThunkSlotsUsedUp:
        return "every hook slot is taken";
    case Status::HandlerListFull:
        return "the hook point's list of handlers is full";
    case Status::NotWritable:
        return "the game's memory could not be made writable";
    case Status::Changed:
        return "another plug-in changed the game's code there";
    }
    // Without a default case above, compilers can warn about a Status that has no words; values
    // outside the enumerators end here.
    return "an unknown failure";
}

} // namespace vt
