// Two copies of Vantorel in one game, as players' game folders hold them: the game's folder and
// scripts\ below it (the same file name in two folders), or a second download, "Vantorel (1)", beside
// the first; either one loaded first. The same session runs vantorel.so in the black-box tests
// (tests/blackbox/copies_test.cpp) and Vantorel.asi under Wine (build/win32/vantorel-coexist.exe, the
// test Wine.Coexist).
//
// Checked: loading the second copy changes no byte of the host's image and adds exactly one line to
// the first copy's log, naming both files (the one that runs, the one that does nothing); the copy
// that runs knows the other's file (IdleCopyName) and, on the frame the mode first comes on, puts the
// line naming it on the screen. Then the game behaves as with one copy: the mouse
// turns the view 5 degrees for 50 steps, the host sees the character's scale enlarged once (1.8), and
// every time the mode goes off the camera's two values the mode saved are the host's again; the log at
// the end holds nothing but what one copy writes and that line. Last, with both copies unloaded, each
// file loaded alone installs as usual: a mark that outlived its copy keeps nothing from installing.
#pragma once

#include <string>
#include <vector>

namespace copies {

struct Case {
    const char* id; // a test's name
    const char* name;
    const char* first;  // the file loaded first, without its extension
    const char* second; // the copy loaded after it
    int edition;
    // Where both files are: in the game's folder (the working folder, where the Linux simulator puts
    // the game's executable; under Windows the launcher's folder, which the files are copied into and
    // removed from again), or else in the working folder, outside the game's.
    bool inGameFolder = false;
    // The line the second copy adds to the log and the line on the screen, whole, written with '/'
    // and the Linux build's ".so" (under Windows '\' and ".asi"); null: the log's line is made from the
    // two paths and the screen's is looked for by its ends.
    const char* logLine = nullptr;
    const char* screenLine = nullptr;
};
extern const Case kCases[4];

// Runs the session of `c` in the working folder, which it fills with both files, the settings file
// and the log; one line for each fault found, none when all held.
std::vector<std::string> RunSession(const Case& c);

// What must not keep a copy from running: a mark that names memory holding a running copy's identity
// in a read-only page of another module (this program's), and a first copy that recognised no edition
// (the game's code as no edition it knows has it, as a newer edition's would be, and as the game's
// again when a second copy loads, as a newer file would recognise it; the first copy's file ran
// before and was unloaded, so an old mark names where it is loaded again). The copy loaded then runs
// alone: it writes nothing into that memory, starts its own log, the mode comes on, and a copy loaded
// after it finds it running.
enum class Mark : int { ReadOnlyIdentity, FirstCopyRecognisedNothing };
struct MarkCase {
    const char* id;
    const char* name;
    Mark mark;
    int edition;
};
extern const MarkCase kMarkCases[2];
std::vector<std::string> RunMarkSession(const MarkCase& c);

} // namespace copies
