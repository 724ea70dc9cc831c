// Names of the Windows virtual keys a chord can be made of.
#pragma once

#include <cstdint>
#include <string>

namespace cfgtool {

// A key by name ("alt", "b", "f5", "space"), case-insensitive, or a virtual-key code in decimal of
// two or more digits or in 0x hexadecimal (a single digit is that digit's key). Throws BadInput.
int32_t ParseKey(const std::string& text);

// Whether `code` is a virtual-key code (1..254), the keys a chord can be made of.
bool IsKeyCode(int32_t code);

// The key's name, or its code in 0x hexadecimal when it has none (in decimal when it is no
// virtual-key code at all).
std::string KeyName(int32_t code);

} // namespace cfgtool
