// The kit, the ground every other part of the plug-in stands on: editions and their recognition
// (edition.h), host addresses (this file), patching (patch.h), events (events.h, host_events.h), host
// calls (host_call.h), the host's objects and globals (host_*.h), its call sites and patch bytes
// (call_sites.h, patch_table.h) and the mode state (mode_state.h). It includes nothing but platform/.
//
// Host editions and host addresses.
//
// Every host routine, global and code site has one address per edition. An edition without an
// address selects 0, and 0 is never written, read or called by the kit. Addresses are given as the
// host's nominal ones (the executable based at 0x400000); Translate moves them to where the host
// module actually sits.
#pragma once

#include <cstdint>

namespace vt {

// Codes of the host editions, as the rest of the plug-in compares them.
enum : int { kEditionUnknown = 0, kEdition10 = 100, kEdition11 = 110, kEdition12 = 120 };

// The code of the running host edition; recognised once, on first use, then constant.
[[nodiscard]] int HostVersion();

struct HostAddress {
    uint32_t v10 = 0; // edition 1.0
    uint32_t v11 = 0; // edition 1.1
    uint32_t v12 = 0; // the third edition, where it has one

    // The nominal address for the running edition, 0 if it has none.
    [[nodiscard]] uint32_t Select() const;
    // Select(), moved by the module base; 0 stays 0.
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
