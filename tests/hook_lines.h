// The line Vantorel's log has for a hook of the simulator's other plug-in (sim/neighbour/) over a
// place of the game's code, written out as a test expects it: where the hook starts (and the place,
// where that is not the same), its form and bytes, and where it leads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "sim/neighbour/neighbour_state.h"

namespace hook_lines {

inline const char* FormName(int form) {
    static const char* const kNames[] = {"jump",          "call",          "short jump",
                                         "indirect jump", "indirect call", "push and return"};
    return form >= 0 && form < sim::kFormCount ? kNames[form] : "entry";
}

inline std::string Bytes(const sim::NeighbourPlace& p) {
    std::string text;
    for (uint32_t i = 0; i < p.count; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", p.bytes[i]);
        text += byte;
    }
    return text;
}

// Where the hook leads as the log names it: `file` (the other plug-in's file name, as the log names a
// module), memory of no module, or its code in the game's own module.
inline std::string Leads(const sim::NeighbourHook& h, const std::string& file) {
    if (h.lead == sim::kLeadOwnModule) return file;
    if (h.lead == sim::kLeadAllocated) return "code outside any module";
    char text[48];
    std::snprintf(text, sizeof text, "the game's own code at 0x%08X", static_cast<unsigned>(h.target));
    return text;
}

// The line for hook `h` over the place whose extent starts at `place`, then `consequence`.
inline std::string Line(const sim::NeighbourHook& h, uint32_t place, const std::string& file,
                        const std::string& consequence) {
    char head[96];
    if (h.jump.address == place)
        std::snprintf(head, sizeof head, "at 0x%08X another plug-in's %s (", static_cast<unsigned>(place),
                      FormName(h.form));
    else
        std::snprintf(head, sizeof head, "at 0x%08X another plug-in's %s (",
                      static_cast<unsigned>(h.jump.address), FormName(h.form));
    std::string line = head + Bytes(h.jump) + ")";
    if (h.jump.address != place) {
        char over[24];
        std::snprintf(over, sizeof over, " over 0x%08X", static_cast<unsigned>(place));
        line += over;
    }
    return line + " leads into " + Leads(h, file) + ": " + consequence;
}

} // namespace hook_lines
