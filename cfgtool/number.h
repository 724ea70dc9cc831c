// Numbers as players type them: digits with a dot for decimals, at most one sign, an exponent if
// need be (1e-3), no unit.
#pragma once

#include <string>

namespace cfgtool {

// The float `text` stands for, or BadInput naming `label` and what is wrong with the text: not a
// number (with how to write one when it starts like one: "90,5", "90deg"), a second sign, not
// finite, too large or too small for a float (a value nearer to zero than the smallest normal float,
// which would be stored as zero or without its precision; `nearZeroHint` follows that message, as
// in " (0 itself is fine)" for a field that takes 0).
float ParseNumber(const std::string& label, const std::string& text, const std::string& nearZeroHint);

// The shortest text that reads back as the same float.
std::string NumberText(float v);

} // namespace cfgtool
