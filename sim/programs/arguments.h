// The counts the simulator's programs take on their command lines (frames, runs, a seed, every how
// many frames a picture is kept): whole numbers in decimal, checked, so that a mistyped count is
// named instead of running a session of 0 frames.
#pragma once

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace sim {

// The whole number `text` spells in decimal digits alone (no sign, space or unit), when it is `least`
// or more; false otherwise.
inline bool WholeNumber(const std::string& text, long least, long& value) {
    constexpr long kMost = 2000000000; // far beyond any count a program here takes; no overflow below
    if (text.empty() || text.size() > 10) return false;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < least || v > kMost) return false;
    value = v;
    return true;
}

// What is wrong with the count `text` given for `what`: "frames: \"abc\" is not a whole number of 1 or
// more".
inline std::string CountMistake(const char* what, const std::string& text, long least) {
    return std::string(what) + ": \"" + text + "\" is not a whole number of " + std::to_string(least) +
           " or more";
}

// One count a program takes, in its place on the command line; `value` holds the default until
// ReadCounts sets it.
struct Count {
    const char* what;
    long least;
    long value;
};

// The command line of a program that takes nothing but counts, in order, each of them optional.
// --help or -h prints `usage` (status 0); a mistake is named, with the usage after it (status 2).
// Returns -1 when the program is to run with the counts read, else the status to end it with.
inline int ReadCounts(int argc, char** argv, const char* program, const char* usage,
                      std::initializer_list<Count*> counts) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    if (counts.size() == 0 && argc > 1) {
        std::fprintf(stderr, "%s: takes no arguments, not %d\n%s", program, argc - 1, usage);
        return 2;
    }
    if (static_cast<size_t>(argc - 1) > counts.size()) {
        std::fprintf(stderr, "%s: takes at most %zu argument%s, not %d\n%s", program, counts.size(),
                     counts.size() == 1 ? "" : "s", argc - 1, usage);
        return 2;
    }
    int at = 1;
    for (Count* count : counts) {
        if (at >= argc) break;
        if (!WholeNumber(argv[at], count->least, count->value)) {
            std::fprintf(stderr, "%s: %s\n%s", program,
                         CountMistake(count->what, argv[at], count->least).c_str(), usage);
            return 2;
        }
        ++at;
    }
    return -1;
}

} // namespace sim
