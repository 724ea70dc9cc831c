// Names as players type them: in any case, and misspelt.
#pragma once

#include <string>
#include <vector>

namespace cfgtool {

std::string Lower(const std::string& text);

// "; did you mean fov?" for what a player typed in place of one of `names`, with every name that
// holds the typed text whole (three letters or more of it), or else the names the fewest edits away
// (a letter added, dropped or changed, or two neighbours swapped) when that is one edit for a word of
// up to three letters, two for a longer one. Empty when no name is that close.
std::string DidYouMean(const std::string& typed, const std::vector<std::string>& names);

} // namespace cfgtool
