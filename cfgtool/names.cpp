/*
 * Turns a misspelt name into a suggestion. DidYouMean lowers the typed text and gathers the names
 * that contain it; if there are none, it measures each name with Edits, and OneOf joins the
 * closest. Names are compared as given, so a capital in one counts as a different letter.
 */
#include "cfgtool/names.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace cfgtool {

namespace {

constexpr size_t kShortestPart = 3;
constexpr size_t kShortWord = 3;

// Edits from `a` to `b`: letters added, dropped or changed, two neighbours swapped.
size_t Edits(const std::string& a, const std::string& b) {
    // d[i][j] is the fewest edits from the first i letters of `a` to the first j of `b`.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // For "fvo" and "fov" the last cell becomes d[1][1] + 1 = 1, where changing both
            // letters would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::string OneOf(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

} // namespace

std::string Lower(const std::string& text) {
    std::string out = text;
    // tolower is undefined for a negative char, hence the cast.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string DidYouMean(const std::string& typed, const std::vector<std::string>& names) {
    const std::string word = Lower(typed);
    std::vector<std::string> closest;
    if (word.size() >= kShortestPart)
        for (const std::string& name : names)
            if (name.find(word) != std::string::npos) closest.push_back(name);
    if (closest.empty()) {
        // Both the limit and the best count so far: a name with fewer edits empties the list, an
        // equal one joins it.
        size_t fewest = word.size() <= kShortWord ? 1 : 2;
        for (const std::string& name : names) {
            const size_t edits = Edits(word, name);
            if (edits > fewest) continue;
            if (edits < fewest) closest.clear();
            fewest = edits;
            closest.push_back(name);
        }
    }
    return closest.empty() ? "" : "; did you mean " + OneOf(closest) + "?";
}

} // namespace cfgtool
