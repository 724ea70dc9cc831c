// Host events: hook points in the host's frame with a before list and an after list.
//
// An event is either a set of host call sites (each 5-byte call is rewritten to call a thunk) or one
// function-pointer entry of a host table (the pointer is replaced by a thunk and the old one kept).
// On every occurrence the thunk runs the before list in subscription order, then the host's own
// routine with ECX, the stack arguments and the return address slot exactly as the host set them,
// then the after list, and hands the host back EAX, EDX and the x87 result untouched. The hook is
// placed at the first subscription; an edition without an address hooks nothing. There are
// VT_THUNK_SLOTS thunk slots in all, one per hooked site (kit/asm_shared.h).
#pragma once

#include <cstdint>

#include "kit/asm_shared.h"
#include "kit/host_address.h"
#include "kit/place_record.h"
#include "kit/status.h"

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

// The place of site `site` of `event`: a host call site (CallSitePlace) or a table entry
// (TableEntryPlace), as recognition reads it and the hook writes it.
[[nodiscard]] PlaceDeclaration PlaceOfSite(const Event& event, int site);

// Adds `handler` to one list of `event`; a handler already in that list is not added again (Ok).
// Not added, and the result says why, when the list is full, when the event's sites need more thunk
// slots than are left (then none of its sites is hooked) or when a site cannot be written.
Status Subscribe(Event& event, EventList list, EventHandler handler);

} // namespace vt
