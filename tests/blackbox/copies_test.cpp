// Two copies of Vantorel in one game with vantorel.so: the sessions of tests/coexist/copies_session.h,
// which run with Vantorel.asi under Wine too (Wine.Coexist), and the log's line for copies whose paths
// are too long to show whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scratch_dir.h"
#include "session_cases.h"
#include "sim/host/image.h"
#include "sim/host/os.h"
#include "sim/host/plugin_copy.h"
#include "sim/host/session.h"
#include "tests/coexist/copies_session.h"

namespace {

namespace fs = std::filesystem;

class Copies : public ::testing::TestWithParam<copies::Case> {};

TEST_P(Copies, TheGameRunsAsWithOneCopy) {
    session_cases::ExpectNoFaults([this] { return copies::RunSession(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(TwoCopies, Copies, ::testing::ValuesIn(copies::kCases),
                         session_cases::CaseName<copies::Case>);

class CopiesMarks : public ::testing::TestWithParam<copies::MarkCase> {};

TEST_P(CopiesMarks, TheCopyThatRecognisesTheGameRuns) {
    session_cases::ExpectNoFaults([this] { return copies::RunMarkSession(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(Marks, CopiesMarks, ::testing::ValuesIn(copies::kMarkCases),
                         session_cases::CaseName<copies::MarkCase>);

// Paths longer than a log line has room for keep their ends, so the line still names both files and
// ends with what the player is to do.
TEST(CopiesLog, LongPathsKeepTheirEndsAndTheAdvice) {
    ScratchDir dir;
    const fs::path folder = dir.Path() / std::string(150, 'g');
    const fs::path first = folder / "Vantorel.so", second = folder / "scripts" / "Vantorel.so";
    ASSERT_TRUE(sim::CopyPlugin(first));
    ASSERT_TRUE(sim::CopyPlugin(second));
    sim::Session session(sim::kEdition10, first.c_str());
    ASSERT_TRUE(session.Loaded()) << session.Error();
    void* idle = sim::LoadPlugin(second.c_str());
    ASSERT_NE(idle, nullptr) << sim::LoaderError();
    std::ifstream in("Vantorel.log", std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    sim::UnloadPlugin(idle);
    const size_t begin = log.rfind("Vantorel is loaded twice: ");
    ASSERT_NE(begin, std::string::npos) << log;
    const std::string line = log.substr(begin);
    EXPECT_LE(line.size(), 255u + 2u) << line;
    EXPECT_NE(line.find("gggggggg/Vantorel.so runs and ..."), std::string::npos) << line;
    EXPECT_NE(line.find("gggggggg/scripts/Vantorel.so does nothing; remove one of the two files\r\n"),
              std::string::npos)
        << line;
}

} // namespace
