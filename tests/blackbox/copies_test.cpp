// Two copies of Vantorel in one game with vantorel.so: the sessions of tests/coexist/copies_session.h,
// which run with Vantorel.asi under Wine too (Wine.Coexist), and the files' names in the log and on the
// screen, with the game's executable put where a case needs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scratch_dir.h"
#include "session_cases.h"
#include "sim/draw/render.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/os.h"
#include "sim/host/plugin_copy.h"
#include "sim/host/session.h"
#include "sim/world/camera.h"
#include "tests/coexist/copies_session.h"

namespace {

namespace fs = std::filesystem;

std::string ReadLog() {
    std::ifstream in("Vantorel.log", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

// Each file as a player finds it, in the log and on the screen, with the game's executable in a folder
// of the test's choosing: a folder that is the game's written in other letters' case is the game's
// (Windows tells no case apart), and names up to 88 characters long are logged whole, longer ones keep
// their ends. The screen's line, which has less room, names the idle copy so that it is not taken for
// the one that runs, even where the two names agree over the start and the end it keeps.
TEST(CopiesNamed, InTheLogAndOnTheScreen) {
    struct Case {
        const char* what;
        const char* game; // the game's executable's folder, from the working folder
        const char* first;
        const char* second;
        const char* log;
        const char* screen;
    };
    const Case cases[] = {
        {"the game's folder with its letters' case changed", "GaZa", "gAzA/Vantorel.so",
         "gAzA/scripts/Vantorel.so",
         "Vantorel is loaded twice: Vantorel.so runs and scripts/Vantorel.so does nothing; remove one of the "
         "two files",
         "Vantorel is installed twice: scripts/Vantorel.so does nothing, keep only one copy"},
        {"names of 88 characters", "Game",
         "Game/mods/a-folder-whose-long-name-takes-the-room-of-a-log-line-for-file-name/one/Vantorel.so",
         "Game/mods/a-folder-whose-long-name-takes-the-room-of-a-log-line-for-file-name/two/Vantorel.so",
         "Vantorel is loaded twice: "
         "mods/a-folder-whose-long-name-takes-the-room-of-a-log-line-for-file-name/one/Vantorel.so runs and "
         "mods/a-folder-whose-long-name-takes-the-room-of-a-log-line-for-file-name/two/Vantorel.so does "
         "nothing; remove one of the two files",
         "Vantorel is installed twice: mods/a-fol...two/Vantorel.so does nothing, keep only one copy"},
        {"names of 89 characters", "Game",
         "Game/mods/a-folder-whose-long-name-takes-the-room-of-a-log-line-for-file-names/one/Vantorel.so",
         "Game/mods/a-folder-whose-long-name-takes-the-room-of-a-log-line-for-file-names/two/Vantorel.so",
         "Vantorel is loaded twice: "
         ".../a-folder-whose-long-name-takes-the-room-of-a-log-line-for-file-names/one/Vantorel.so runs and "
         ".../a-folder-whose-long-name-takes-the-room-of-a-log-line-for-file-names/two/Vantorel.so does "
         "nothing; remove one of the two files",
         "Vantorel is installed twice: mods/a-fol...two/Vantorel.so does nothing, keep only one copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ASSERT_TRUE(sim::PlaceGame((dir.Path() / c.game / "Game.exe").c_str()));
        const fs::path first = dir.Path() / c.first, second = dir.Path() / c.second;
        ASSERT_TRUE(sim::CopyPlugin(first));
        ASSERT_TRUE(sim::CopyPlugin(second));
        {
            sim::Session session(sim::kEdition10, first.c_str());
            ASSERT_TRUE(session.Loaded()) << session.Error();
            const std::string before = ReadLog();
            void* idle = sim::LoadPlugin(second.c_str());
            ASSERT_NE(idle, nullptr) << sim::LoaderError();
            EXPECT_EQ(ReadLog(), before + c.log + "\r\n");
            sim::RunFrame(16);
            sim::CameraNext = {.zoom = 4.0f};
            sim::RunFrame(16);
            sim::CameraNext = {.zoom = 1.0f};
            sim::RunFrame(16);
            ASSERT_EQ(sim::Render.printed.size(), 1u) << "the frame the mode came on";
            EXPECT_EQ(sim::Render.printed[0].text, c.screen);
            sim::UnloadPlugin(idle);
        }
        sim::PlaceGame(nullptr);
    }
}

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
    const std::string log = ReadLog();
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
