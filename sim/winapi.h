// The simulator's side of the Windows API the plug-in calls: the key table behind GetKeyState and
// the page protections behind VirtualProtect.
#pragma once

#include <cstdint>

namespace sim {

// Keys held down, by virtual-key code.
void SetKeyHeld(int virtualKey, bool held);
void ReleaseAllKeys();

// The Windows protection constant last set for the page holding `address` in the host image
// (PAGE_EXECUTE_READWRITE after the image is laid).
uint32_t PageProtection(uint32_t address);
void ResetPageProtections();

// Calls of VirtualProtect seen since the last reset (a test can tell a write went through it).
int VirtualProtectCalls();

} // namespace sim
