// The kit, the ground every other part of the plug-in stands on: editions and their recognition
// (edition.h, reading unknown executables safely in readable.h), host addresses (this file),
// patching (patch.h) with its results (status.h), the record of each place written and its judgement
// (place.h), the session's records (place_registry.h), the log's words for them (place_log.h) and
// the lists of them start-up declares (place_list.h), events (events.h, host_events.h) and their
// thunk (event_thunk.S, with the numbers it shares with the C++ in asm_shared.h), host calls and
// reads (host_call.h), the host's objects and globals (host_*.h), its call sites and patch bytes
// (call_sites.h, patch_table.h), living beside other plug-ins (hook_forms.h: the forms their hooks
// take; other_plugins.h: where those lead; call_claim.h: whose call a site holds; call_chain.h:
// redirecting a site so that it calls on to what it called), one copy of the plug-in per game
// (copies.h), the mode state (mode_state.h), the before/after pairs' nesting guard (call_nesting.h)
// and the log (log.h).
// It includes nothing but platform/.
//
// Host editions and host addresses.
//
// Every host routine, global and code site has one address per edition. An edition without an
// address selects 0, and 0 is never written, read or called by the kit. Addresses are given as the
// host's nominal ones (the executable based at 0x400000); Translate moves them to where the host
// module actually sits.
//
// Every address is moved so, whatever it names: a routine, a global, a code site, a jump target or
// resume point inside host code, or an address the plug-in writes into host code as a value. The
// host's executable is one image: loaded anywhere but its nominal base, all of it would have moved
// together, so an address taken as it stands could only be wrong there. Where the host sits at its
// nominal base, as the simulated host does on Linux and under Wine, both give the same address, so
// no test could tell an address used as it stands from a moved one; the plug-in therefore keeps
// one way, not two. (Recognition, which runs before the edition is known, selects each edition's
// nominal address with SelectFor and moves it with TranslateNominal, the same translation.)
#pragma once

#include <cstdint>

namespace vt {

// Codes of the host editions, as the rest of the plug-in compares them.
enum : int { kEditionUnknown = 0, kEdition10 = 100, kEdition11 = 110, kEdition12 = 120 };

// The code of the running host edition: kEditionUnknown until start-up, which recognises the edition
// (kit/edition.h) before anything else, sets it; constant from then on.
[[nodiscard]] int HostVersion();
void SetHostVersion(int edition);

struct HostAddress {
    uint32_t v10 = 0; // edition 1.0
    uint32_t v11 = 0; // edition 1.1
    uint32_t v12 = 0; // the third edition, where it has one

    // The address for the running edition, moved by the module base; 0 if the edition has none.
    [[nodiscard]] uint32_t Translate() const;
};

// One address for every edition (a fixed address); the third edition shares it.
constexpr HostAddress Fixed(uint32_t a) {
    return HostAddress{a, a, a};
}

// The nominal base the host's addresses are given for.
constexpr uint32_t kNominalBase = 0x400000;

// Base of the host module in this process (GetModuleHandleA(nullptr)), read once.
[[nodiscard]] uint32_t HostModuleBase();

// base + nominal - 0x400000; 0 stays 0.
[[nodiscard]] uint32_t TranslateNominal(uint32_t nominal);

// The nominal address of `a` for a given edition (used while recognising the edition).
[[nodiscard]] uint32_t SelectFor(const HostAddress& a, int edition);

} // namespace vt
