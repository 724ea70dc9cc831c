// The plug-in against the host's pages as the game's loader maps them, with vantorel.so in the
// black-box tests (tests/blackbox/pages_test.cpp) and with Vantorel.asi under Wine
// (build/win32/vantorel-pages.exe, the test Wine.Pages), where the pages, VirtualQuery and
// VirtualProtect are the system's and a guard page is a real one.
//
// Each check lays a host of edition 1.0, loads the plug-in into it and unloads it again:
// - "execute-read code": every section has its protection (sim/host/image.h); the plug-in reads the
//   host's execute-read code, recognises the edition and installs, and leaves every section's
//   protection as it found it;
// - "a guard page": the page of the first patch-set places is made a guard page (execute-read and
//   PAGE_GUARD) before loading: the plug-in does not read it (the page is still a guard page, which
//   a read would have ended, or faulted on), installs nothing, changes no byte of the host and says
//   in the log that nothing can be read there.
#pragma once

#include <string>
#include <vector>

namespace pages {

struct Check {
    const char* id; // a test's name
    const char* name;
    bool guardPage;
};
extern const Check kChecks[2];

// Runs `check` in the working folder (the plug-in writes its log there); one line for each fault
// found, none when all held.
std::vector<std::string> Run(const Check& check);

} // namespace pages
