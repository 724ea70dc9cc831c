// One fuzz case: a settings file of any length and bytes, then host frames driven by mouse, key,
// pad and camera input taken from the rest of the data.
#pragma once

#include <cstddef>
#include <cstdint>

// Prepares the simulated host with the plug-in installed, in a scratch working folder (once).
void VtFuzzInit();
// Runs one case; aborts on a broken invariant.
void VtFuzzOne(const uint8_t* data, size_t size);
