// Host events: hook points in the host's frame with a before list and an after list.
//
// An event is either a set of host call sites (each 5-byte call is rewritten to call a thunk) or one
// function-pointer entry of a host table (the pointer is replaced by a thunk and the old one kept).
// On every occurrence the thunk runs the before list in subscription order, then the host's own
// routine with ECX, the stack arguments and the return address slot exactly as the host set them,
// then the after list, and hands the host back EAX, EDX and the x87 result untouched. The hook is
// placed at the first subscription; an edition without an address hooks nothing.
#pragma once

#include <cstdint>

#include "kit/asm_shared.h"
#include "kit/host_address.h"

namespace vt {

using EventHandler = void (*)();

enum class HookPoint : uint8_t { CallSites, TableEntry };

constexpr int kMaxEventSites = 5;
constexpr int kMaxEventHandlers = VT_EVENT_HANDLERS;

struct Event {
    HookPoint point;
    uint8_t siteCount;
    HostAddress sites[kMaxEventSites];

    // Runtime state, zero at load.
    bool hooked = false;
    uint8_t beforeCount = 0;
    uint8_t afterCount = 0;
    EventHandler before[kMaxEventHandlers] = {};
    EventHandler after[kMaxEventHandlers] = {};
};

enum class EventList : uint8_t { Before, After };

// Adds `handler` to one list of `event`; a handler already in that list is not added again.
void Subscribe(Event& event, EventList list, EventHandler handler);

// Runs the lists of an event directly (used by the thunk).
void RunEventList(const Event& event, EventList list);

} // namespace vt
