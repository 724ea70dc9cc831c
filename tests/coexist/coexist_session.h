// Vantorel beside another plug-in, as a player's game folder has it: the simulator's other plug-in
// (sim/neighbour/) loaded before or after Vantorel, one scripted session each. The same session runs
// vantorel.so in the black-box tests (tests/blackbox/coexist_test.cpp) and Vantorel.asi under Wine
// (build/win32/vantorel-coexist.exe, the test Wine.Coexist).
//
// Checked in every frame: the other plug-in's code ran exactly as often as the host's code passed
// its places (two field-of-view sites, one calling its code in the game's module, an entity-test site
// and the character processing entry), in and out of first-person mode, and Vantorel's handlers
// still do their part there; no byte the other plug-in wrote and Vantorel does not keep in the chain
// (the group table's size operand, its code in the game's module, the host routine it turned off with
// first-person mode's own byte, its jumps over the places it holds) is changed; and the mode is on or
// off as the step says: it stays off while the other plug-in hooks a place of the mode's (an
// instruction of the patch set, a float's instruction, the mode's own jump) and comes on once it
// unhooks; where it unhooks after taking the mode's bytes for the game's, the game's bytes are back
// at once. At the end: the game's own bytes at every place it hooked, and the log, line by line,
// naming the other plug-in's file and the memory of no module its jump lives in. One case keeps the
// other plug-in in a folder whose path does not fit a Windows path (MAX_PATH, 260 characters): the
// log then says "another module" for it.
#pragma once

#include <string>
#include <vector>

namespace coexist {

enum class Order { OtherFirst, VantorelFirst };

struct Case {
    const char* id; // a test's name
    const char* name;
    Order order;
    int edition;
    bool farAway = false; // the other plug-in's path is longer than 260 characters
};
extern const Case kCases[5];

// Runs the session of `c` in the working folder (which it fills with the settings file and the log);
// one line for each fault found, none when all held.
std::vector<std::string> RunSession(const Case& c);

} // namespace coexist
