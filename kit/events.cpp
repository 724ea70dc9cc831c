#include "kit/events.h"

#include "kit/asm_shared.h"
#include "kit/call_claim.h"
#include "kit/host_call.h"
#include "kit/other_plugins.h"
#include "kit/patch.h"
#include "kit/place.h"
#include "kit/place_registry.h"

// The assembly half of the thunk (event_thunk.S): a block of equal-sized entry stubs, one per hooked
// site, each of which pushes its slot number and jumps into the shared body.
extern "C" {
extern const uint8_t vt_thunk_slots[];
void vt_thunk_return();
}

namespace vt {

namespace {

constexpr int kThunkSlots = VT_THUNK_SLOTS;
constexpr uint32_t kThunkSlotSize = VT_THUNK_SLOT_SIZE;

// What each slot stands for: the event and the host routine the site called before it was hooked.
struct ThunkSlot {
    const Event* event;
    uint32_t target;
};
ThunkSlot g_slots[kThunkSlots];
int g_slotCount = 0;

// One frame per host call under way through a thunk; calls nest (a handler or the host routine may
// reach another hooked site), so the host's return addresses are kept on a stack of their own.
struct PendingCall {
    const Event* event;
    uint32_t hostReturn;
};
constexpr int kMaxNesting = 256;
PendingCall g_pending[kMaxNesting];
int g_depth = 0;

uint32_t SlotEntry(int slot) {
    return AddressOf(vt_thunk_slots) + kThunkSlotSize * static_cast<uint32_t>(slot);
}

// Hooks every site of `event` that the running edition has: all of them or, when there are not
// enough slots left for all, none. The thunk calls what the site called or the entry held before,
// whoever put it there, so another plug-in that hooked the place first stays in the chain (and the
// log says so); a call site that holds no call (another plug-in's jump over it) is left alone.
Status HookEvent(Event& event) {
    int sites = 0;
    for (int i = 0; i < event.siteCount; ++i)
        if (event.sites[i].Translate() != 0) ++sites;
    if (sites > kThunkSlots - g_slotCount) return Status::ThunkSlotsUsedUp;
    // Placed once: a site that could not be written is not tried again, and one that was is never
    // hooked a second time (its thunk would then call itself).
    event.hooked = true;
    for (int i = 0; i < event.siteCount; ++i) {
        Place* place = PlaceFor(PlaceOfSite(event, i));
        if (place == nullptr) continue;
        const int slot = g_slotCount;
        uint32_t target = 0;
        if (event.point == HookPoint::CallSites) {
            const ClaimedCall call =
                ClaimCallSite(*place, 0, "left alone, so Vantorel's hook is not called there");
            if (call.owner == CallOwner::None) continue;
            target = call.target;
            SetAppliedCall(*place, SlotEntry(slot));
        } else {
            target = ReadHost<uint32_t>(place->at);
            if (!InHostModule(target)) LogKeptInChain(place->at, "entry", target);
            const uint32_t entry = SlotEntry(slot);
            SetApplied(*place, &entry, sizeof entry);
        }
        g_slots[slot] = {&event, target};
        if (const Status written = ApplyPlace(*place); written != Status::Ok) return written;
        ++g_slotCount; // taken once the host's code leads to it
    }
    return Status::Ok;
}

void RunEventList(const Event& event, EventList list) {
    const EventHandler* handlers = list == EventList::Before ? event.before : event.after;
    const uint8_t count = list == EventList::Before ? event.beforeCount : event.afterCount;
    for (int i = 0; i < count; ++i)
        handlers[i]();
}

} // namespace

PlaceDeclaration PlaceOfSite(const Event& event, int site) {
    return event.point == HookPoint::CallSites ? CallSitePlace(event.sites[site])
                                               : TableEntryPlace(event.sites[site]);
}

Status Subscribe(Event& event, EventList list, EventHandler handler) {
    EventHandler* handlers = list == EventList::Before ? event.before : event.after;
    uint8_t& count = list == EventList::Before ? event.beforeCount : event.afterCount;
    for (int i = 0; i < count; ++i)
        if (handlers[i] == handler) return Status::Ok;
    if (count == kMaxEventHandlers) return Status::HandlerListFull;
    if (!event.hooked) {
        const Status hooked = HookEvent(event);
        if (hooked != Status::Ok) return hooked;
    }
    handlers[count++] = handler;
    return Status::Ok;
}

} // namespace vt

// Called by the thunk with a pointer to its saved frame: [0] EAX, [1] ECX, [2] EDX, [3] the slot
// number, [4] the host's return address. Runs the before list, then turns the frame into a return
// into the host routine: [3] becomes the routine's address and [4] the thunk's continuation, so the
// routine sees the stack exactly as the host laid it out and returns into the thunk.
extern "C" __attribute__((cdecl, used)) void vt_event_enter(uint32_t* frame) {
    using namespace vt;
    const ThunkSlot& slot = g_slots[frame[3]];
    if (g_depth == kMaxNesting) __builtin_trap();
    g_pending[g_depth++] = {slot.event, frame[4]};
    RunEventList(*slot.event, EventList::Before);
    frame[3] = slot.target;
    frame[4] = AddressOf(&vt_thunk_return);
}

// Called by the thunk after the host routine returned: runs the after list of the innermost pending
// call and gives back the host's return address.
extern "C" __attribute__((cdecl, used)) uint32_t vt_event_leave() {
    using namespace vt;
    const PendingCall call = g_pending[--g_depth];
    RunEventList(*call.event, EventList::After);
    return call.hostReturn;
}
