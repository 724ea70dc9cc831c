// The session of coexist_session.h with Vantorel.asi and Neighbour.asi under a Windows loader
// (build/win32/vantorel-coexist.exe, run under Wine by tools/wine_run.sh in the test Wine.Coexist), and
// the session of copies_session.h with two copies of Vantorel.asi: every case in a fresh folder of its
// own below FOLDER, its faults printed; the exit status is 1 when there were any.
//
//   vantorel-coexist FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "sim/host/os.h"
#include "tests/coexist/coexist_session.h"
#include "tests/coexist/copies_session.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argc > 0 ? argv[0] : "vantorel-coexist");
        return 2;
    }
    const std::filesystem::path base = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(base);
    int passed = 0, failed = 0;
    // One case in its own folder; false when the folder cannot be made.
    const auto run = [&](const char* id, const char* name, auto session) {
        std::error_code ignored;
        std::filesystem::remove_all(base / id, ignored);
        if (!sim::EnterFolder((base / id).string().c_str())) {
            std::fprintf(stderr, "cannot make the folder %s\n", (base / id).string().c_str());
            return false;
        }
        const std::vector<std::string> faults = session();
        for (const std::string& f : faults)
            std::printf("FAIL: %s\n", f.c_str());
        std::printf("%s: %s\n", name, faults.empty() ? "ok" : "failed");
        ++(faults.empty() ? passed : failed);
        return true;
    };
    for (const coexist::Case& c : coexist::kCases)
        if (!run(c.id, c.name, [&] { return coexist::RunSession(c); })) return 1;
    for (const copies::Case& c : copies::kCases)
        if (!run(c.id, c.name, [&] { return copies::RunSession(c); })) return 1;
    for (const copies::MarkCase& c : copies::kMarkCases)
        if (!run(c.id, c.name, [&] { return copies::RunMarkSession(c); })) return 1;
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
