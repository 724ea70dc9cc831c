// The page checks of page_checks.h with Vantorel.asi under a Windows loader
// (build/win32/vantorel-pages.exe, run under Wine by tools/wine_run.sh in the test Wine.Pages): every
// check in the folder FOLDER, its faults printed; the exit status is 1 when there were any.
//
//   vantorel-pages FOLDER
#include <cstdio>

#include "sim/host/os.h"
#include "tests/pages/page_checks.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argc > 0 ? argv[0] : "vantorel-pages");
        return 2;
    }
    if (!sim::EnterFolder(argv[1])) {
        std::fprintf(stderr, "cannot use the folder %s\n", argv[1]);
        return 2;
    }
    int failed = 0;
    for (const pages::Check& check : pages::kChecks) {
        const std::vector<std::string> faults = pages::Run(check);
        for (const std::string& f : faults)
            std::printf("FAIL: %s: %s\n", check.name, f.c_str());
        std::printf("%s: %s\n", check.name, faults.empty() ? "ok" : "failed");
        failed += faults.empty() ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}
