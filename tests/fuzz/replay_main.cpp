// Replays fuzz cases deterministically: every file of the folders (or files) given, in name order.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "frame_fuzz.h"

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> cases;
    for (int i = 1; i < argc; ++i) {
        // Made absolute before VtFuzzInit moves to its scratch working folder, where a relative
        // path would no longer find the case.
        const std::filesystem::path p = std::filesystem::absolute(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) cases.push_back(e.path());
        } else {
            cases.push_back(p);
        }
    }
    // Directory iteration has no specified order; sorting makes repeated runs take the cases in
    // the same sequence.
    std::sort(cases.begin(), cases.end());
    VtFuzzInit();
    for (const auto& c : cases) {
        std::ifstream in(c, std::ios::binary);
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
        VtFuzzOne(data.data(), data.size());
    }
    // A broken invariant aborts inside VtFuzzOne, so getting here means that no case failed.
    std::printf("%zu passed, 0 failed\n", cases.size());
    return cases.empty() ? 1 : 0;
}
