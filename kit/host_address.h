// Host editions and host addresses, and the host address table (kit/README.md tells the kit whole).
//
// Every host routine, global and code site has one address per edition. An edition without an
// address selects 0, and 0 is never written, read or called by the kit. Addresses are given as the
// host's nominal ones (the executable based at 0x400000) and moved to where the host module actually
// sits.
//
// Every address is moved so, whatever it names: a routine, a global, a code site, a jump target or
// resume point inside host code, or an address the plug-in writes into host code as a value. The
// host's executable is one image: loaded anywhere but its nominal base, all of it would have moved
// together, so an address taken as it stands could only be wrong there. Where the host sits at its
// nominal base, as the simulated host does on Linux and under Wine, both give the same address, so
// no test could tell an address used as it stands from a moved one; the plug-in therefore keeps
// one way, not two.
//
// The routines and globals the plug-in uses while the game runs are entries of the host address
// table (HostEntry): setting the edition, once, at start-up, resolves every entry for it, so a
// handler's use of one is a load. The sites and places start-up and the mode write are tables of
// HostAddress (kit/call_sites.h, kit/mode_places.h), which recognition reads for each edition it
// tries (SelectFor) before one is set.
#pragma once

#include <cstdint>

namespace vt {

// Codes of the host editions, as the rest of the plug-in compares them. HostVersion is the system's
// own name for this code, though what it tells is an edition.
//
// The third edition: a few of its addresses are known (the graphics-ready and shutdown call sites, the
// projection's far clip and field-of-view globals, the mouse state and its busy flag) and kept, but
// recognition has no bytes to know it by, so it is never the running edition; its addresses wait for
// the day it is.
enum : int { kEditionUnknown = 0, kEdition10 = 100, kEdition11 = 110, kEditionThird = 120 };

// The code of the running host edition: kEditionUnknown until start-up, which recognises the edition
// (kit/edition.h) before anything else, sets it; constant from then on. Setting it resolves the host
// address table for it.
[[nodiscard]] int HostVersion();
void SetHostVersion(int edition);

struct HostAddress {
    uint32_t v10 = 0;   // edition 1.0
    uint32_t v11 = 0;   // edition 1.1
    uint32_t third = 0; // the third edition, where it has one

    // The address for the running edition, moved by the module base; 0 if the edition has none. For
    // the sites and places of the tables, which start-up installs (and the animation set-up reads
    // again); every handler of a frame reads entries of the host address table instead.
    [[nodiscard]] uint32_t Translate() const;
};

// The one way a host address is written: 1.0, 1.1 and, where it has one, the third edition's.
constexpr HostAddress At(uint32_t v10, uint32_t v11, uint32_t third = 0) {
    return HostAddress{v10, v11, third};
}

// A process address as the pointer the system and the C library take.
inline void* AsPointer(uint32_t address) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

// One address for every edition (a fixed address); the third edition shares it.
constexpr HostAddress Fixed(uint32_t a) {
    return At(a, a, a);
}

// An entry of the host address table: a host routine or global the plug-in uses while the game runs,
// with its address for every edition and, once the edition is set, the one for the running edition,
// moved by the module base (0 where that edition has none, and before the edition is set). Entries
// are defined in the kit's source files with VT_HOST_TABLE in front, which puts them into the table;
// their headers declare them.
class HostEntry {
  public:
    constexpr explicit HostEntry(HostAddress address) : address_(address) {}

    // The resolved address: a load.
    [[nodiscard]] uint32_t Address() const { return resolved_; }

  private:
    friend void SetHostVersion(int edition);
    HostAddress address_;
    uint32_t resolved_ = 0;
};
// All entries are of one size, so the table is an array of them (padding between the parts of the
// table the linker joins is zero, which resolves to 0).
static_assert(sizeof(HostEntry) == 16);

// The table is one section of the plug-in's image: each build's linker joins the entries of every
// source file there, and setting the edition walks it from one end to the other (host_address.cpp).
#if defined(_WIN32)
#define VT_HOST_TABLE_SECTION ".vt_host$m" // the linker orders ".vt_host$a" .. "$z" by the part after '$'
#else
#define VT_HOST_TABLE_SECTION "vt_host_table" // the linker marks its ends __start_ and __stop_
#endif
#define VT_HOST_TABLE __attribute__((section(VT_HOST_TABLE_SECTION), aligned(16)))

// The nominal base the host's addresses are given for.
constexpr uint32_t kNominalBase = 0x400000;

// Base of the host module in this process (GetModuleHandleA(nullptr)), read once.
[[nodiscard]] uint32_t HostModuleBase();

// base + nominal - 0x400000; 0 stays 0.
[[nodiscard]] uint32_t TranslateNominal(uint32_t nominal);

// The nominal address of `a` for a given edition (used while recognising the edition).
[[nodiscard]] uint32_t SelectFor(const HostAddress& a, int edition);

} // namespace vt
