// vantorel-cfg as a player runs it: each command against the bytes it leaves in the settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "tests/blackbox/scratch_dir.h"
#include "tests/settings_file_bytes.h"
#include "vantorel_version.h"

namespace {

namespace fs = std::filesystem;
using namespace settings_bytes;

constexpr const char* kFile = "Vantorel.cfg";

std::string ReadText(const char* path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
size_t Vehicle(int model, int axis) {
    return 44 + static_cast<size_t>(model - 90) * 12 + static_cast<size_t>(axis) * 4;
}

// A file with padding and values of its own that no command below asks to change.
Bytes Start() {
    Bytes b = Defaults();
    PutF32(b, 12, 71.0f);
    b[30] = 0xAB;
    b[31] = 0xCD;
    PutF32(b, 40, -0.125f);
    PutF32(b, Vehicle(100, 1), 0.05f);
    return b;
}

struct Result {
    int status;
    std::string out, err;
};

// Runs the tool in the current folder with `args` as a shell would split them.
Result Tool(const std::string& args) {
    const std::string command = std::string("'") + VT_CFG_TOOL + "' " + args + " >tool.out 2>tool.err";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText("tool.out"), ReadText("tool.err")};
}

class CfgTool : public ::testing::Test {
  protected:
    ScratchDir dir_;
};

struct SetCase {
    const char* args;
    std::function<void(Bytes&)> change;
};

TEST_F(CfgTool, EachCommandWritesItsFieldAndKeepsEveryOtherByte) {
    const SetCase cases[] = {
        {"set fov 90", [](Bytes& b) { PutF32(b, 8, 90.0f); }},
        {"set fov-aim-a 72.5", [](Bytes& b) { PutF32(b, 12, 72.5f); }},
        {"set fov-aim-b +60", [](Bytes& b) { PutF32(b, 16, 60.0f); }},
        {"set mouse-sensitivity 1.5", [](Bytes& b) { PutF32(b, 20, 1.5f); }},
        {"set gamepad-sensitivity 0.25", [](Bytes& b) { PutF32(b, 24, 0.25f); }},
        {"set invert-mouse on", [](Bytes& b) { b[28] = 0x01; }},
        {"set invert-gamepad on", [](Bytes& b) { b[29] = 0x01; }},
        {"set invert-mouse off", [](Bytes&) {}},
        {"set chord ctrl+f", [](Bytes& b) { PutI32(b, 0, 17), PutI32(b, 4, 70); }},
        {"set chord Shift+F12", [](Bytes& b) { PutI32(b, 0, 16), PutI32(b, 4, 123); }},
        {"set chord 0x5A+120", [](Bytes& b) { PutI32(b, 0, 90), PutI32(b, 4, 120); }},
        {"set chord 5+space", [](Bytes& b) { PutI32(b, 0, '5'), PutI32(b, 4, 32); }},
        {"set chord g+g", [](Bytes& b) { PutI32(b, 0, 'G'), PutI32(b, 4, 'G'); }},
        {"set foot-offset 0 0.1 0",
         [](Bytes& b) { PutF32(b, 32, 0), PutF32(b, 36, 0.1f), PutF32(b, 40, 0); }},
        {"set vehicle-offset 130 0 0.1 -0.05",
         [](Bytes& b) { PutF32(b, Vehicle(130, 1), 0.1f), PutF32(b, Vehicle(130, 2), -0.05f); }},
        {"set vehicle-offset 90 1 2 3",
         [](Bytes& b) { PutF32(b, 44, 1), PutF32(b, 48, 2), PutF32(b, 52, 3); }},
        {"set vehicle-offset 159 -1 -2 -3",
         [](Bytes& b) { PutF32(b, 872, -1), PutF32(b, 876, -2), PutF32(b, 880, -3); }},
        {"set fov 150", [](Bytes& b) { PutF32(b, 8, 150.0f); }}, // outside the window's range: written
        {"reset",
         [](Bytes& b) {
             Bytes d = Defaults();
             d[30] = 0xAB, d[31] = 0xCD; // the padding stays the file's
             b = d;
         }},
    };
    for (const SetCase& c : cases) {
        WriteFile(kFile, Start());
        const Result r = Tool(c.args);
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        Bytes expected = Start();
        c.change(expected);
        EXPECT_EQ(ReadFile(kFile), expected) << c.args;
        EXPECT_FALSE(fs::exists("Vantorel.cfg.tmp")) << c.args;
    }
}

TEST_F(CfgTool, AFileThatIsMissingShortOrOverlongIsReadAsThePluginReadsIt) {
    Bytes fov90 = Defaults();
    PutF32(fov90, 8, 90.0f);
    EXPECT_EQ(Tool("set fov 90").status, 0);
    EXPECT_EQ(ReadFile(kFile), fov90) << "no file: the defaults";

    const Bytes ten = {21, 0, 0, 0, 22, 0, 0, 0, 0x11, 0x22};
    WriteFile(kFile, ten);
    EXPECT_EQ(Tool("set mouse-sensitivity 2").status, 0);
    Bytes expected = Defaults();
    std::copy(ten.begin(), ten.end(), expected.begin());
    PutF32(expected, 20, 2.0f);
    EXPECT_EQ(ReadFile(kFile), expected) << "a short file over the defaults";

    Bytes longer = Start();
    longer.resize(1000, 0x77);
    WriteFile(kFile, longer);
    EXPECT_EQ(Tool("set fov 90").status, 0);
    expected = Start();
    PutF32(expected, 8, 90.0f);
    EXPECT_EQ(ReadFile(kFile), expected) << "the first 884 bytes, written as a whole record";
}

TEST_F(CfgTool, AnOtherFileByItsPath) {
    fs::create_directory("game");
    EXPECT_EQ(Tool("--file game/other.cfg set fov 80").status, 0);
    Bytes expected = Defaults();
    PutF32(expected, 8, 80.0f);
    EXPECT_EQ(ReadFile("game/other.cfg"), expected);
    EXPECT_FALSE(fs::exists(kFile));
}

TEST_F(CfgTool, BadInputIsNamedWithStatus2AndTheFileStaysAsItWas) {
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"set nosuch 1", "unknown field \"nosuch\""},
        {"set fov abc", "\"abc\" is not a number"},
        {"set fov 1.5x", "\"1.5x\" is not a number"},
        {"set fov ''", "is not a number"},
        {"set fov nan", "\"nan\" is not a finite number"},
        {"set fov -inf", "\"-inf\" is not a finite number"},
        {"set fov 1e39", "\"1e39\" is not a finite number"},
        {"set fov", "fov takes 1 value(s), not 0"},
        {"set fov 1 2", "fov takes 1 value(s), not 2"},
        {"set foot-offset 0 0.1", "foot-offset takes 3 value(s), not 2"},
        {"set foot-offset 0.1 nan 0", "\"nan\" is not a finite number"}, // nothing of it is written
        {"set vehicle-offset 0 0.1 0", "vehicle-offset takes 4 value(s), not 3"},
        {"set vehicle-offset 89 0 0 0", "model 89 is outside 90..159"},
        {"set vehicle-offset 160 0 0 0", "model 160 is outside 90..159"},
        {"set vehicle-offset 1x 0 0 0", "model \"1x\" is not a whole number"},
        {"set chord alt+foo", "unknown key name \"foo\""},
        {"set chord alt", "\"alt\" is not two keys joined by +"},
        {"set chord alt+b+c", "is not two keys joined by +"},
        {"set chord alt+0x100", "key code 0x100 is not a virtual-key code (1..254)"},
        {"set chord 00+b", "key code 00 is not a virtual-key code"},
        {"set invert-mouse maybe", "\"maybe\" is neither on nor off"},
        {"set", "set needs a FIELD"},
        {"show more", "show takes nothing after it"},
        {"reset now", "reset takes nothing after it"},
        {"frobnicate", "unknown command \"frobnicate\""},
        {"", "no command given"},
        {"--file", "--file needs a PATH"},
    };
    for (const auto& c : cases) {
        WriteFile(kFile, Start());
        const Result r = Tool(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(ReadFile(kFile), Start()) << c.args;
        EXPECT_FALSE(fs::exists("Vantorel.cfg.tmp")) << c.args;
    }
}

TEST_F(CfgTool, AValueOutsideTheWindowsRangeIsWrittenWithAWarning) {
    const Result r = Tool("set mouse-sensitivity 9");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning: mouse-sensitivity 9 is outside the window's range 0.1..5"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Tool("set mouse-sensitivity 5").err, "") << "the range's ends are inside it";
}

TEST_F(CfgTool, AReadOnlyFileIsTheLockAndIsNotReplaced) {
    WriteFile(kFile, Start());
    fs::permissions(kFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Result r = Tool("set fov 90");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(kFile), Start());
    EXPECT_FALSE(fs::exists("Vantorel.cfg.tmp"));
    EXPECT_EQ(Tool("reset").status, 1);
    EXPECT_EQ(ReadFile(kFile), Start());
}

TEST_F(CfgTool, AFolderThatCannotBeWrittenLeavesTheFileAsItWas) {
    fs::create_directory("game");
    WriteFile("game/Vantorel.cfg", Start());
    // The temporary file cannot be made: its name is taken by a folder.
    fs::create_directory("game/Vantorel.cfg.tmp");
    const Result r = Tool("--file game/Vantorel.cfg set fov 90");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write game/Vantorel.cfg.tmp"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile("game/Vantorel.cfg"), Start());
}

TEST_F(CfgTool, ShowNamesEveryFieldWithValueUnitDefaultAndRange) {
    Bytes b = Start();
    PutI32(b, 0, 17);
    PutI32(b, 4, 0xDC); // a key without a name
    PutF32(b, 8, 150.0f);
    b[29] = 0x01;
    PutF32(b, Vehicle(95, 0), -0.0625f);
    WriteFile(kFile, b);
    const Result r = Tool("show");
    ASSERT_EQ(r.status, 0) << r.err;
    const char* lines[] = {
        R"(chord +ctrl\+0xdc +keys +alt\+b +none)",
        R"(fov +150 +degrees +100 +70\.\.120)",
        R"(fov-aim-a +71 +degrees +85 +kept at fov - 15)",
        R"(fov-aim-b +70 +degrees +70 +kept at fov - 30)",
        R"(mouse-sensitivity +1 +x +1 +0\.1\.\.5)",
        R"(gamepad-sensitivity +1 +x +1 +0\.1\.\.2)",
        R"(invert-mouse +off +on/off +off +on/off)",
        R"(invert-gamepad +on +on/off +off +on/off)",
        R"(foot-offset +0 0 -0\.125 +units +0 0 0 +-0\.2\.\.0\.2 each)",
        R"(vehicle-offset 95 +-0\.0625 0 0 +units +0 0 0 +-0\.2\.\.0\.2 each)",
        R"(vehicle-offset 100 +0 0\.05 0 +units +0 0 0 +-0\.2\.\.0\.2 each)",
    };
    for (const char* line : lines)
        EXPECT_TRUE(std::regex_search(r.out, std::regex(std::string("(^|\n)") + line + "\n"))) << line << "\n"
                                                                                               << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 12) << "a heading, ten fields, two vehicles";
    EXPECT_EQ(ReadFile(kFile), b) << "show changes nothing";
}

TEST_F(CfgTool, ShowWithoutAFileShowsTheDefaultsAndMakesNone) {
    const Result r = Tool("show");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\nchord +alt\+b +keys +alt\+b)")));
    EXPECT_TRUE(
        std::regex_search(r.out, std::regex(R"(\nvehicle-offset MODEL +0 0 0 for every model 90\.\.159\n)")));
    EXPECT_FALSE(fs::exists(kFile));
}

TEST_F(CfgTool, VersionAndHelp) {
    EXPECT_EQ(Tool("--version").out, std::string("vantorel-cfg ") + vt::kVersion + "\n");
    const Result help = Tool("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* field :
         {"chord", "fov-aim-b", "gamepad-sensitivity", "invert-gamepad", "vehicle-offset"})
        EXPECT_NE(help.out.find(std::string("\n  ") + field + " "), std::string::npos) << field;
}

} // namespace
