// Where the probe DLL leaves what it saw, inside the host range, for the launcher to check.
#pragma once

#include <cstdint>

namespace probe {

// The probe writes a record here from DllMain; the launcher clears it before each load.
constexpr std::uintptr_t kRecordAddress = 0x4A2000;
constexpr std::uint8_t kMarker = 0x5A;
// The key the launcher presses through SetKeyboardState and the probe reads with GetKeyState.
constexpr int kProbeKey = 0x77; // VK_F8

struct Record {
    std::uint8_t marker;            // kMarker once DllMain ran
    std::uint8_t protect_ok;        // 1 if VirtualProtect succeeded both ways
    std::uint16_t key_state;        // GetKeyState(kProbeKey) as returned
    std::uint32_t module_base;      // GetModuleHandleA(NULL)
    std::uint32_t previous_protect; // protection the probe found before lifting it
};

} // namespace probe
