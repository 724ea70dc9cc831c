// What the tool says about itself: the usage lines, and the whole help (plain text, at most 80
// columns, for a Windows console as much as a terminal).
#pragma once

#include <string>

namespace cfgtool {

std::string Usage();
std::string Help();

} // namespace cfgtool
