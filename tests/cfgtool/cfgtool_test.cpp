// vantorel-cfg as a player runs it: each command against the bytes it leaves in the settings file,
// what it prints and its exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/blackbox/scratch_dir.h"
#include "tests/settings_file_bytes.h"
#include "vantorel_version.h"

namespace {

namespace fs = std::filesystem;
using namespace settings_bytes;

constexpr const char* kFile = "Vantorel.cfg";
constexpr const char* kTemp = "Vantorel.cfg.tmp";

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
    std::string wrappedErr; // err as the console shows it
};

// The tool's messages are wrapped for the console; the tests read them as one line each.
std::string Unwrapped(std::string text) {
    for (size_t at; (at = text.find("\n  ")) != std::string::npos;)
        text.replace(at, 3, " ");
    return text;
}

enum class As { Caller, Unprivileged };

// Where the tool's output is kept for the test to read: the test's own folder, whatever folder the
// tool runs in.
std::string g_outputs;

// Runs the tool in the current folder with `args` as a shell would split them, its output going to
// a file the test reads back, or to `out`. Unprivileged, it runs as the user nobody, whom permission
// bits stop (tests run as root, whom they do not).
Result Tool(const std::string& args, As as = As::Caller, const std::string& out = "") {
    const std::string user =
        as == As::Unprivileged ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string outFile = g_outputs + "/tool.out", errFile = g_outputs + "/tool.err";
    fs::remove(outFile);
    const std::string command = "timeout 20 " + user + "'" + VT_CFG_TOOL + "' " + args + " >'" +
                                (out.empty() ? outFile : out) + "' 2>'" + errFile + "'";
    const int raw = std::system(command.c_str());
    const std::string err = ReadText(errFile.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(outFile.c_str()), Unwrapped(err), err};
}

// Runs the tool as Tool does, unable to store a single byte in any file: the limit on the size of
// the files it writes is 0, so every write into a file fails (and the signal that would raise is
// ignored). Its output, both streams in `err`, comes through a pipe, which the limit does not touch.
Result ToolUnableToWrite(const std::string& args) {
    const std::string command =
        "ulimit -f 0; trap '' XFSZ; exec timeout 20 '" + std::string(VT_CFG_TOOL) + "' " + args + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "", "", ""};
    std::string text;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    const int raw = pclose(pipe);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, "", Unwrapped(text), text};
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CfgTool : public ::testing::Test {
  protected:
    ScratchDir dir_;
    void SetUp() override { g_outputs = dir_.Path().string(); }
};

struct SetCase {
    const char* args;
    std::function<void(Bytes&)> change;
    const char* warning; // on stderr, or nullptr for none at all
};

TEST_F(CfgTool, EachCommandWritesItsFieldAndKeepsEveryOtherByte) {
    const char* kForced = "; written as it is (--force)";
    const SetCase cases[] = {
        {"set fov 90", [](Bytes& b) { PutF32(b, 8, 90.0f); }, nullptr},
        {"SET FOV 90", [](Bytes& b) { PutF32(b, 8, 90.0f); }, nullptr},
        // The window sets the aiming values from fov whenever it is open: a value it would not set is
        // taken with word of that, one outside what it ever sets only with --force.
        {"set fov-aim-a 72.5", [](Bytes& b) { PutF32(b, 12, 72.5f); },
         "fov-aim-a: the settings window sets this to fov - 15 (85) in every frame it is open, so 72.5 holds "
         "until the window is next opened"},
        {"set fov-aim-a 85", [](Bytes& b) { PutF32(b, 12, 85.0f); }, nullptr},
        {"set fov-aim-b +60", [](Bytes& b) { PutF32(b, 16, 60.0f); }, "sets this to fov - 30 (70)"},
        {"set fov-aim-a 10 --force", [](Bytes& b) { PutF32(b, 12, 10.0f); },
         "fov-aim-a 10 is outside the window's range 55..105: the window sets it to fov - 15; written as it "
         "is "
         "(--force)"},
        {"set mouse-sensitivity 1.5", [](Bytes& b) { PutF32(b, 20, 1.5f); }, nullptr},
        {"set mouse-sensitivity 5", [](Bytes& b) { PutF32(b, 20, 5.0f); },
         nullptr}, // the range's ends are in it
        {"set gamepad-sensitivity 0.1", [](Bytes& b) { PutF32(b, 24, 0.1f); }, nullptr},
        {"set invert-mouse on", [](Bytes& b) { b[28] = 0x01; }, nullptr},
        {"set Invert-Gamepad ON", [](Bytes& b) { b[29] = 0x01; }, nullptr},
        {"set invert-mouse Off", [](Bytes&) {}, nullptr},
        {"set chord ctrl+f", [](Bytes& b) { PutI32(b, 0, 17), PutI32(b, 4, 70); }, nullptr},
        {"set chord Shift+F12", [](Bytes& b) { PutI32(b, 0, 16), PutI32(b, 4, 123); }, nullptr},
        {"set CHORD 0x5A+120", [](Bytes& b) { PutI32(b, 0, 90), PutI32(b, 4, 120); }, nullptr},
        {"set chord 5+space", [](Bytes& b) { PutI32(b, 0, '5'), PutI32(b, 4, 32); }, nullptr},
        {"set chord alt+254", [](Bytes& b) { PutI32(b, 4, 254); }, nullptr}, // the last virtual-key code
        {"set foot-offset 0 0.1 0", [](Bytes& b) { PutF32(b, 32, 0), PutF32(b, 36, 0.1f), PutF32(b, 40, 0); },
         nullptr},
        {"set vehicle-offset 130 0 0.1 -0.05",
         [](Bytes& b) { PutF32(b, Vehicle(130, 1), 0.1f), PutF32(b, Vehicle(130, 2), -0.05f); }, nullptr},
        {"set vehicle-offset 90 0.2 -0.2 1e-3",
         [](Bytes& b) { PutF32(b, 44, 0.2f), PutF32(b, 48, -0.2f), PutF32(b, 52, 1e-3f); }, nullptr},
        {"set vehicle-offset 159 -0.1 -0.1 -0.1",
         [](Bytes& b) { PutF32(b, 872, -0.1f), PutF32(b, 876, -0.1f), PutF32(b, 880, -0.1f); }, nullptr},
        // Outside the window's range: only with --force, wherever it stands, and with a warning.
        {"--force set fov 150", [](Bytes& b) { PutF32(b, 8, 150.0f); },
         "fov 150 is outside the window's range 70..120"},
        {"set fov 179.9 --force", [](Bytes& b) { PutF32(b, 8, 179.9f); }, kForced},
        {"set mouse-sensitivity 0.001 --FORCE", [](Bytes& b) { PutF32(b, 20, 0.001f); }, kForced},
        {"set vehicle-offset 100 0 1 0 --force", [](Bytes& b) { PutF32(b, Vehicle(100, 1), 1.0f); },
         "vehicle-offset 100 forward 1 is outside the window's range -0.2..0.2; written as it is (--force)"},
        {"reset",
         [](Bytes& b) {
             Bytes d = Defaults();
             d[30] = 0xAB, d[31] = 0xCD; // the padding stays the file's
             b = d;
         },
         nullptr},
    };
    for (const SetCase& c : cases) {
        WriteFile(kFile, Start());
        const Result r = Tool(c.args);
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        Bytes expected = Start();
        c.change(expected);
        EXPECT_EQ(ReadFile(kFile), expected) << c.args;
        EXPECT_FALSE(fs::exists(kTemp)) << c.args;
        if (c.warning == nullptr) {
            EXPECT_EQ(r.err, "") << c.args;
        } else {
            EXPECT_TRUE(Has(r.err, "warning: ") && Has(r.err, c.warning)) << c.args << ": " << r.err;
        }
    }
    WriteFile(kFile, Start());
    EXPECT_EQ(Tool("set fov 90").out, "fov: 100 -> 90\n") << "what changed, and nothing more";
}

TEST_F(CfgTool, AFileThatIsMissingShortOrOverlongIsReadAsThePluginReadsIt) {
    Bytes fov90 = Defaults();
    PutF32(fov90, 8, 90.0f);
    EXPECT_EQ(Tool("set fov 90").status, 0);
    EXPECT_EQ(ReadFile(kFile), fov90) << "no file: the defaults";

    // A file that is not a whole record is written only with --force (below).
    const Bytes ten = {21, 0, 0, 0, 22, 0, 0, 0, 0x11, 0x22};
    WriteFile(kFile, ten);
    EXPECT_EQ(Tool("--force set mouse-sensitivity 2").status, 0);
    Bytes expected = Defaults();
    std::copy(ten.begin(), ten.end(), expected.begin());
    PutF32(expected, 20, 2.0f);
    EXPECT_EQ(ReadFile(kFile), expected) << "a short file over the defaults";

    Bytes longer = Start();
    longer.resize(1000, 0x77);
    WriteFile(kFile, longer);
    EXPECT_EQ(Tool("--force set fov 90").status, 0);
    expected = Start();
    PutF32(expected, 8, 90.0f);
    EXPECT_EQ(ReadFile(kFile), expected) << "the first 884 bytes, written as a whole record";
}

// A file a text editor saved: show and set say it is not a whole record, how long it is, that the
// file is binary and that reset makes a fresh one; set writes it back only with --force, and then as a
// whole record.
TEST_F(CfgTool, AFileThatIsNotAWholeRecordIsNamedWithItsSize) {
    const std::string text = "fov = 90\n";
    const auto writeText = [&text] { WriteFile(kFile, Bytes(text.begin(), text.end())); };
    writeText();
    Result r = Tool("show");
    EXPECT_EQ(r.status, 0);
    for (const char* part :
         {"Vantorel.cfg is 9 bytes long, not 884", "The settings file is binary",
          "the 9 bytes it holds, over the defaults", "\"vantorel-cfg reset\" makes a fresh one"})
        EXPECT_TRUE(Has(r.err, part)) << part << "\n" << r.err;
    EXPECT_EQ(ReadFile(kFile), Bytes(text.begin(), text.end())) << "show changes nothing";

    r = Tool("set mouse-sensitivity 2");
    EXPECT_EQ(r.status, 1);
    for (const char* part : {"Vantorel.cfg is 9 bytes long, not 884", "Nothing was changed",
                             "\"vantorel-cfg reset\" writes the defaults", "--force writes the file"})
        EXPECT_TRUE(Has(r.err, part)) << part << "\n" << r.err;
    EXPECT_EQ(ReadFile(kFile), Bytes(text.begin(), text.end())) << "refused: the file as it was";
    r = Tool("--force set mouse-sensitivity 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Has(r.err, "warning: Vantorel.cfg is 9 bytes long, not 884")) << r.err;
    EXPECT_TRUE(Has(r.err, "Written all the same (--force)")) << r.err;
    EXPECT_EQ(ReadFile(kFile).size(), kRecordSize);

    Bytes longer = Start();
    longer.resize(1000, 0x77);
    WriteFile(kFile, longer);
    EXPECT_TRUE(Has(Tool("show").err, "is 1000 bytes long, not 884 as a settings file"))
        << "an over-long one";
    EXPECT_TRUE(Has(Tool("show").err, "its first 884 bytes"));

    // A longer text fills the record with huge numbers, which show still prints for an 80-column
    // console.
    const std::string notes = "fov = 90\nmouse = 1.5\n# my settings, written by hand in a text editor\n";
    WriteFile(kFile, Bytes(notes.begin(), notes.end()));
    r = Tool("show");
    EXPECT_EQ(r.status, 0);
    std::istringstream shown(r.out);
    for (std::string line; std::getline(shown, line);)
        EXPECT_LE(line.size(), 80u) << line;

    writeText();
    r = Tool("reset");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << "reset makes a fresh one without a word";
    EXPECT_EQ(ReadFile(kFile), Defaults());
    EXPECT_EQ(Tool("show").err, "") << "a whole record";
}

// set writes every other field back as it was, so it writes nothing when one of them holds what set
// itself would refuse even with --force: it names those fields (and not the one set) and offers
// reset, and --force writes the file all the same, with a warning that names them.
TEST_F(CfgTool, SetRefusesToWriteBackValuesItWouldRefuse) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        std::function<void(Bytes&)> spoil;
        std::vector<const char*> named; // in the message
    } files[] = {
        {"zero-filled",
         [](Bytes& b) { b.assign(kRecordSize, 0); },
         {"chord: 0+0: a chord is two virtual-key codes (1..254), not 0; ", "fov-aim-a: 0 cannot be used",
          "mouse-sensitivity: 0 cannot be used", "invert-gamepad: 0 is neither on (1) nor off (-1)"}},
        {"a NaN", [nan](Bytes& b) { PutF32(b, 24, nan); }, {"gamepad-sensitivity: the file holds nan"}},
        {"a huge field of view",
         [](Bytes& b) { PutF32(b, 16, 4.8e30f); },
         {"fov-aim-b: 4.8e+30 cannot be used: a field of view must be more than 0 and less than 180"}},
        {"an infinite vehicle offset",
         [](Bytes& b) { PutF32(b, Vehicle(95, 2), std::numeric_limits<float>::infinity()); },
         {"vehicle-offset 95 up: the file holds inf"}},
        {"one key twice", [](Bytes& b) { PutI32(b, 4, 18); }, {"chord: alt+alt is one key twice"}},
        {"an invert byte of 5",
         [](Bytes& b) { b[28] = 5; },
         {"invert-mouse: 5 is neither on (1) nor off (-1)"}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        Bytes spoilt = Start();
        f.spoil(spoilt);
        WriteFile(kFile, spoilt);
        Result r = Tool("set fov 90");
        EXPECT_EQ(r.status, 1);
        for (const char* part : f.named)
            EXPECT_TRUE(Has(r.err, part)) << part << "\n" << r.err;
        EXPECT_TRUE(Has(r.err, "Nothing was changed: \"vantorel-cfg reset\" writes the defaults")) << r.err;
        EXPECT_FALSE(Has(r.err, "fov: ")) << "the field being set is not named: " << r.err;
        EXPECT_EQ(ReadFile(kFile), spoilt);

        r = Tool("--force set fov 90");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Has(r.err, "warning: ") && Has(r.err, f.named[0]) && Has(r.err, "Written all the same"))
            << r.err;
        PutF32(spoilt, 8, 90.0f);
        EXPECT_EQ(ReadFile(kFile), spoilt) << "written back as it was, with the change";
    }
    // Setting the one field that was wrong mends the file.
    Bytes hugeFov = Start();
    PutF32(hugeFov, 8, 4.8e30f);
    WriteFile(kFile, hugeFov);
    EXPECT_EQ(Tool("set fov 90").status, 0);
    Bytes mended = Start();
    PutF32(mended, 8, 90.0f);
    EXPECT_EQ(ReadFile(kFile), mended);
}

TEST_F(CfgTool, AnOtherFileByItsPath) {
    fs::create_directory("game folder");
    EXPECT_EQ(Tool("--file 'game folder/other.cfg' set fov 80").status, 0);
    Bytes expected = Defaults();
    PutF32(expected, 8, 80.0f);
    EXPECT_EQ(ReadFile("game folder/other.cfg"), expected);
    EXPECT_FALSE(fs::exists(kFile));
}

struct BadCase {
    const char* args;
    std::vector<const char*> messages; // each on stderr
};

TEST_F(CfgTool, BadInputIsNamedWithStatus2AndTheFileStaysAsItWas) {
    const BadCase cases[] = {
        {"set nosuch 1", {"unknown field \"nosuch\" (vantorel-cfg show lists the fields)"}},
        {"set fvo 90", {"unknown field \"fvo\"; did you mean fov?"}},
        {"set Mouse-Sensitvity 2", {"did you mean mouse-sensitivity?"}},
        {"set sensitivity 2", {"did you mean mouse-sensitivity or gamepad-sensitivity?"}},
        {"set fov abc", {"fov: \"abc\" is not a number"}},
        {"set fov 90,5", {"\"90,5\" is not a number: write it with a dot for decimals and without a unit"}},
        {"set fov 90deg", {"\"90deg\" is not a number: write it with a dot for decimals and without a unit"}},
        {"set fov ''", {"is not a number"}},
        {"set fov +-90", {"fov: \"+-90\" has more than one sign"}},
        {"set fov -+90", {"has more than one sign"}},
        {"set fov --90", {"has more than one sign"}},
        {"set fov ++90", {"has more than one sign"}},
        {"set fov nan", {"\"nan\" is not a finite number"}},
        {"set fov -inf", {"\"-inf\" is not a finite number"}},
        {"set fov 1e39", {"\"1e39\" is too large"}},
        {"set fov -1e400", {"\"-1e400\" is too large"}},
        {"set foot-offset 0 1e-50 0 --force",
         {"foot-offset forward: \"1e-50\" is too near to zero for the settings file (0 itself is fine)"}},
        // Where the game cannot take 0, the answer points to the window's range instead.
        {"set mouse-sensitivity 1e-40",
         {"mouse-sensitivity: \"1e-40\" is too near to zero for the settings file (the window's range is "
          "0.1..5)"}},
        {"set fov -1e-40 --force",
         {"fov: \"-1e-40\" is too near to zero for the settings file (the window's range is 70..120)"}},
        {"set foot-offset 0 1e-40 0 --force", {"\"1e-40\" is too near to zero"}},
        {"set foot-offset 0 0.000001e-400 0", {"is too near to zero"}},
        // The window's range, and what the plug-in cannot use even with --force.
        {"set fov -5", {"fov -5 cannot be used: a field of view must be more than 0 and less than 180"}},
        {"set fov 0 --force", {"fov 0 cannot be used"}},
        {"set fov 1e9 --force", {"fov 1e9 cannot be used"}},
        {"set fov 180 --force", {"fov 180 cannot be used"}},
        {"set fov-aim-a 180 --force", {"fov-aim-a 180 cannot be used"}},
        {"set fov-aim-b -1", {"fov-aim-b -1 cannot be used"}},
        {"set fov-aim-a 10",
         {"fov-aim-a 10 is outside the window's range 55..105: the window sets it to fov - 15 (add --force"}},
        {"set fov-aim-b 20", {"fov-aim-b 20 is outside the window's range 40..90"}},
        {"set fov 150",
         {"fov 150 is outside the window's range 70..120 (add --force to write it all the same)"}},
        {"set fov 69.9", {"fov 69.9 is outside the window's range 70..120"}},
        {"set mouse-sensitivity 9",
         {"mouse-sensitivity 9 is outside the window's range 0.1..5 (add --force"}},
        {"set mouse-sensitivity -1 --force",
         {"mouse-sensitivity -1 cannot be used: a sensitivity must be more than 0"}},
        {"set gamepad-sensitivity 0 --force", {"gamepad-sensitivity 0 cannot be used"}},
        {"set foot-offset 1 0.1 -1",
         {"foot-offset right 1 is outside the window's range -0.2..0.2", "foot-offset up -1 is outside"}},
        {"set vehicle-offset 130 0 0 0.3",
         {"vehicle-offset 130 up 0.3 is outside the window's range -0.2..0.2"}},
        {"set fov", {"fov takes 1 value (DEGREES), not 0"}},
        {"set fov 1 2", {"fov takes 1 value (DEGREES), not 2"}},
        {"set foot-offset 0 0.1", {"foot-offset takes 3 values (X Y Z), not 2"}},
        {"set foot-offset 0.1 nan 0", {"foot-offset forward: \"nan\" is not a finite number"}},
        {"set vehicle-offset 0 0.1 0", {"vehicle-offset takes 4 values (MODEL X Y Z), not 3"}},
        {"set invert-mouse", {"invert-mouse takes 1 value (on|off), not 0"}},
        {"set vehicle-offset 89 0 0 0", {"model 89 is outside 90..159"}},
        {"set vehicle-offset 160 0 0 0", {"model 160 is outside 90..159"}},
        {"set vehicle-offset 1x 0 0 0", {"model \"1x\" is not a whole number"}},
        {"set chord alt+foo", {"chord: unknown key name \"foo\" (vantorel-cfg help lists the names)"}},
        {"set chord ctlr+f", {"chord: unknown key name \"ctlr\"; did you mean ctrl?"}},
        {"set chord alt+escp", {"chord: unknown key name \"escp\"; did you mean esc?"}},
        {"set chord alt", {"\"alt\" is not two keys joined by +"}},
        {"set chord alt+", {"vantorel-cfg: chord: \"alt+\" is not two keys joined by + (e.g. alt+b)\n"}},
        {"set chord +b", {"vantorel-cfg: chord: \"+b\" is not two keys joined by + (e.g. alt+b)\n"}},
        {"set chord alt+b+c", {"is not two keys joined by +"}},
        {"set chord alt+0x100", {"chord: key code 0x100 is not a virtual-key code (1..254)"}},
        {"set chord alt+255", {"chord: key code 255 is not a virtual-key code (1..254)"}},
        {"set chord 00+b", {"chord: key \"00\" has a leading zero"}},
        {"set chord 07+f",
         {"chord: key \"07\" has a leading zero: a key code is written without one (or in 0x "
          "hexadecimal), and the digit keys as one digit (0..9)"}},
        {"set chord alt+alt", {"chord: \"alt+alt\" is one key twice; a chord needs two different keys"}},
        {"set chord ctrl+Control", {"is one key twice"}},
        {"set chord g+0x47", {"is one key twice"}},
        {"set invert-mouse maybe", {"\"maybe\" is neither on nor off"}},
        {"set", {"set needs a FIELD"}},
        {"show more", {"show takes nothing after it"}},
        {"reset now", {"reset takes nothing after it"}},
        {"--version extra", {"--version takes nothing after it, not \"extra\""}},
        {"show --version", {"--version takes nothing after it, not \"show\""}},
        {"frobnicate", {"unknown command \"frobnicate\""}},
        {"shwo", {"unknown command \"shwo\"; did you mean show?"}},
        {"rest", {"did you mean reset?"}},
        {"fov 90", {"unknown command \"fov\"; to change that field: vantorel-cfg set fov 90"}},
        {"foot-offset 0 0.1 0", {"to change that field: vantorel-cfg set foot-offset 0 0.1 0"}},
        {"fov", {"to change that field: vantorel-cfg set fov VALUE"}},
        {"-f x.cfg show", {"unknown option \"-f\"; did you mean --file or --force?"}},
        {"show -file=x.cfg", {"did you mean --file?"}},
        {"--froce set fov 150", {"unknown option \"--froce\"; did you mean --force?"}},
        {"--file", {"--file needs a PATH"}},
        {"--file '' show", {"--file needs a PATH"}},
        {"--file= show", {"--file needs a PATH"}},
        {"--file a.cfg --file=b.cfg show",
         {"--file is given twice (a.cfg and b.cfg); name one settings file"}},
        {"--fiel=a.cfg show", {"unknown option \"--fiel=a.cfg\"; did you mean --file?"}},
        {"set chord ctrl + f", {"chord: write the two keys as one word, without spaces: ctrl+f"}},
        {"set chord alt +b", {"without spaces: alt+b"}},
        {"", {"usage: vantorel-cfg [--file PATH] show"}},
    };
    for (const auto& c : cases) {
        WriteFile(kFile, Start());
        const Result r = Tool(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        for (const char* message : c.messages)
            EXPECT_TRUE(Has(r.err, message)) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(ReadFile(kFile), Start()) << c.args;
        EXPECT_FALSE(fs::exists(kTemp)) << c.args;
        size_t pointers = 0;
        for (size_t at = r.err.find("(vantorel-cfg "); at != std::string::npos;
             at = r.err.find("(vantorel-cfg ", at + 1))
            ++pointers;
        EXPECT_LE(pointers, 1u) << "one pointer to the help: " << c.args << ": " << r.err;
    }
    EXPECT_FALSE(Has(Tool("set foot-offset 1 0.1 -1").err, "forward")) << "only the axes refused are named";

    // What an answer tells the player to do works: where a number too near to zero is answered with
    // "0 itself is fine", 0 is taken; where it is not, 0 is refused.
    const struct {
        const char* tiny;
        const char* zero;
        bool zeroIsFine;
    } nearZero[] = {
        {"set foot-offset 0 1e-40 0", "set foot-offset 0 0 0", true},
        {"set vehicle-offset 100 0 0 -1e-40", "set vehicle-offset 100 0 0 0", true},
        {"set fov 1e-40", "set fov 0 --force", false},
        {"set fov-aim-b 1e-40", "set fov-aim-b 0 --force", false},
        {"set mouse-sensitivity 1e-40", "set mouse-sensitivity 0 --force", false},
        {"set gamepad-sensitivity 1e-40", "set gamepad-sensitivity 0 --force", false},
    };
    for (const auto& c : nearZero) {
        WriteFile(kFile, Start());
        EXPECT_EQ(Has(Tool(c.tiny).err, "0 itself is fine"), c.zeroIsFine) << c.tiny;
        EXPECT_EQ(Tool(c.zero).status, c.zeroIsFine ? 0 : 2) << c.zero;
    }

    // A command the answer gives stays on one line of the console, wherever the wrap falls.
    for (const auto& [args, command] : std::vector<std::pair<const char*, const char*>>{
             {"fov 90", "vantorel-cfg set fov 90"},
             {"foot-offset 0 0.1 0", "vantorel-cfg set foot-offset 0 0.1 0"},
             {"gamepad-sensitivity", "vantorel-cfg set gamepad-sensitivity VALUE"},
             {"set chord alt+nosuchkey", "vantorel-cfg help"}}) {
        const Result r = Tool(args);
        EXPECT_TRUE(Has(r.wrappedErr, command)) << args << ":\n" << r.wrappedErr;
        std::istringstream lines(r.wrappedErr);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << line;
    }
}

TEST_F(CfgTool, AReadOnlyFileIsTheLockAndIsNotReplaced) {
    WriteFile(kFile, Start());
    fs::permissions(kFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Result r = Tool("set fov 90");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err,
                    "Vantorel.cfg is read-only (locked), so it was not changed; give it back its write "
                    "permission (chmod u+w) to change it"))
        << r.err;
    EXPECT_EQ(ReadFile(kFile), Start());
    EXPECT_FALSE(fs::exists(kTemp));
    EXPECT_EQ(Tool("reset").status, 1);
    EXPECT_EQ(ReadFile(kFile), Start());
}

// Only a file nobody may write is the lock: one that its owner, its group or anyone else may write
// is changed.
TEST_F(CfgTool, AFileAnyoneMayWriteIsNoLock) {
    for (const fs::perms writer : {fs::perms::owner_write, fs::perms::group_write, fs::perms::others_write}) {
        WriteFile(kFile, Start());
        fs::permissions(kFile,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read | writer);
        const Result r = Tool("set fov 90");
        EXPECT_EQ(r.status, 0) << static_cast<int>(writer) << ": " << r.err;
        Bytes changed = Start();
        PutF32(changed, 8, 90.0f);
        EXPECT_EQ(ReadFile(kFile), changed) << static_cast<int>(writer);
    }
}

// Only a plain file is read or written; anything else at the path is named and left as it was,
// before anything is opened (a pipe would keep the tool waiting, a device would be replaced).
TEST_F(CfgTool, WhatIsNoPlainFileIsRefusedBeforeAnythingIsOpened) {
    WriteFile("target", Start());
    ASSERT_EQ(symlink("target", "link.cfg"), 0);
    ASSERT_EQ(symlink("nowhere", "dangling.cfg"), 0);
    ASSERT_EQ(mkfifo("pipe.cfg", 0666), 0);
    fs::create_directory(kFile);
    WriteFile("plain", Start());
    fs::create_directory("game");
    struct Case {
        const char* args;
        const char* message;
    };
    std::vector<Case> cases = {
        {"show", "Vantorel.cfg is a folder, not a settings file"},
        {"set fov 90", "Vantorel.cfg is a folder, not a settings file"},
        {"--file link.cfg set fov 90", "link.cfg is a link; name the settings file itself"},
        {"--file link.cfg show", "link.cfg is a link"},
        {"--file dangling.cfg reset", "dangling.cfg is a link"},
        {"--file pipe.cfg show", "pipe.cfg is a pipe, not a settings file"},
        {"--file pipe.cfg set fov 90", "pipe.cfg is a pipe"},
        {"--file /dev/null show", "/dev/null is a device, not a settings file"},
        {"--file nosuch/Vantorel.cfg set fov 90",
         "cannot use nosuch/Vantorel.cfg: the folder nosuch does not exist"},
        {"--file nosuch/Vantorel.cfg show", "the folder nosuch does not exist"},
        {"--file=game show", "game is a folder, not a settings file; name the settings file in it (--file "
                             "game/Vantorel.cfg)"},
        {"--file plain/Vantorel.cfg show", "plain is not a folder"},
    };
    // A device of its own to write to (where devices can be made), /dev/null's numbers.
    const bool device = mknod("device.cfg", S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (device) cases.push_back({"--file device.cfg set fov 90", "device.cfg is a device"});
    for (const Case& c : cases) {
        const Result r = Tool(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_TRUE(Has(r.err, c.message)) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
    // Only a folder named as the settings file stands in the game's way; the player's own folders are
    // not to be removed.
    EXPECT_TRUE(Has(Tool("show").err, "rename or remove the folder"));
    EXPECT_FALSE(Has(Tool("--file game show").err, "remove"));
    // Windows finds the game's file by its name in any case, so such a folder is in the way too.
    fs::create_directory("lower");
    fs::create_directory("lower/vantorel.cfg");
    EXPECT_TRUE(Has(Tool("--file lower/vantorel.cfg show").err, "rename or remove the folder"));
    EXPECT_EQ(ReadFile("target"), Start());
    EXPECT_TRUE(fs::is_symlink("link.cfg") && fs::is_symlink("dangling.cfg"));
    EXPECT_FALSE(fs::exists("nowhere"));
    EXPECT_TRUE(fs::is_fifo("pipe.cfg"));
    EXPECT_TRUE(fs::is_directory(kFile) && fs::is_empty(kFile));
    if (device) {
        EXPECT_TRUE(fs::is_character_file("device.cfg"));
    }
    for (const char* temp : {"link.cfg.tmp", "pipe.cfg.tmp", "device.cfg.tmp", kTemp})
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp))) << temp;
}

// Whatever stands at the new file's usual name (a folder, a stale file, a link) is not the tool's: it
// is left as it is, nothing is written through it, and the new file is made under the next free name
// and not left behind. Only when every name is taken does the record go over the file itself (or
// make a missing one directly), and a line says so.
TEST_F(CfgTool, WhatStandsAtTheNewFilesNameIsLeftAsItIs) {
    Bytes fov90 = Start();
    PutF32(fov90, 8, 90.0f);
    const Bytes stale(3, 0x55);
    WriteFile("victim", Start());
    enum Obstacle { Folder, StaleFile, Link };
    for (Obstacle o : {Folder, StaleFile, Link}) {
        SCOPED_TRACE(o == Folder ? "a folder" : o == StaleFile ? "a stale file" : "a link");
        WriteFile(kFile, Start());
        if (o == Folder) fs::create_directory(kTemp);
        if (o == StaleFile) WriteFile(kTemp, stale);
        if (o == Link) {
            ASSERT_EQ(symlink("victim", kTemp), 0);
        }
        const Result r = Tool("set fov 90");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "fov: 100 -> 90\nsomething this tool did not make stands at Vantorel.cfg.tmp, so it "
                         "was left as it is and the new file was made as Vantorel.cfg.1.tmp\n");
        EXPECT_EQ(ReadFile(kFile), fov90);
        EXPECT_FALSE(fs::is_symlink(kFile));
        EXPECT_FALSE(fs::exists("Vantorel.cfg.1.tmp"));
        if (o == Folder) {
            EXPECT_TRUE(fs::is_directory(kTemp) && fs::is_empty(kTemp));
        }
        if (o == StaleFile) {
            EXPECT_EQ(ReadFile(kTemp), stale);
        }
        if (o == Link) {
            EXPECT_TRUE(fs::is_symlink(kTemp));
        }
        EXPECT_EQ(ReadFile("victim"), Start());
        fs::remove_all(kTemp);
    }

    for (int n = 0; n <= 9; ++n)
        fs::create_directory(n == 0 ? std::string(kTemp) : "Vantorel.cfg." + std::to_string(n) + ".tmp");
    const char* kTaken = "something stands at Vantorel.cfg.tmp and at each of the names after it up to "
                         "Vantorel.cfg.9.tmp";
    WriteFile(kFile, Start());
    Result r = Tool("set fov 90");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("fov: 100 -> 90\nVantorel.cfg was written over in place: ") + kTaken + "\n");
    EXPECT_EQ(ReadFile(kFile), fov90);
    fs::remove(kFile);
    r = Tool("set fov 90");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, std::string("Vantorel.cfg was made directly: ") + kTaken)) << r.out;
    Bytes defaults90 = Defaults();
    PutF32(defaults90, 8, 90.0f);
    EXPECT_EQ(ReadFile(kFile), defaults90);
}

// Folders that forbid what the tool would do, met by an unprivileged player: the folder is named,
// the record goes over the file in place where the file can be written, and a file the tool made
// and could not use is not left behind.
TEST_F(CfgTool, AFolderWithoutWritePermissionIsNamed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the tool as another user";
    fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::perms readOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    const fs::perms everyoneWrites = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                     fs::perms::group_write | fs::perms::others_read |
                                     fs::perms::others_write;
    Bytes fov90 = Start();
    PutF32(fov90, 8, 90.0f);
    fs::create_directory("game");

    // No new file in the folder, but the settings file may be written: in place, from its start.
    const Bytes ten = {21, 0, 0, 0, 22, 0, 0, 0, 0x11, 0x22};
    Bytes longer = Start();
    longer.resize(1000, 0x77);
    for (const Bytes& before : {Start(), ten, longer}) {
        fs::permissions("game", fs::perms::owner_all);
        WriteFile("game/Vantorel.cfg", before);
        fs::permissions("game/Vantorel.cfg", everyoneWrites);
        fs::permissions("game", readOnlyFolder);
        const Result r = Tool("--force --file game/Vantorel.cfg set fov 90", As::Unprivileged);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Has(r.out,
                        "game/Vantorel.cfg was written over in place: the folder game does not allow new "
                        "files"))
            << r.out;
        Bytes expected = before.size() == ten.size() ? Defaults() : Start();
        std::copy(before.begin(), before.begin() + std::min(before.size(), kRecordSize), expected.begin());
        PutF32(expected, 8, 90.0f);
        EXPECT_EQ(ReadFile("game/Vantorel.cfg"), expected) << before.size() << " bytes before";
    }

    // The settings file cannot be written either: both are named, and the file is as it was.
    fs::permissions("game", fs::perms::owner_all);
    WriteFile("game/Vantorel.cfg", Start());
    fs::permissions("game/Vantorel.cfg", fs::perms::owner_read | fs::perms::owner_write |
                                             fs::perms::group_read | fs::perms::others_read);
    fs::permissions("game", readOnlyFolder);
    Result r = Tool("--file game/Vantorel.cfg set fov 90", As::Unprivileged);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "cannot write game/Vantorel.cfg: the folder game does not allow new files, and "
                           "game/Vantorel.cfg itself cannot be written (permission denied)"))
        << r.err;
    EXPECT_EQ(ReadFile("game/Vantorel.cfg"), Start());

    // No settings file, in the folder the tool runs in: the folder is named, not Vantorel.cfg.tmp.
    fs::permissions("game", fs::perms::owner_all);
    fs::remove("game/Vantorel.cfg");
    fs::permissions("game", readOnlyFolder);
    fs::current_path("game");
    r = Tool("set fov 90", As::Unprivileged);
    fs::current_path(dir_.Path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "cannot make Vantorel.cfg: the current folder does not allow new files")) << r.err;
    EXPECT_FALSE(Has(r.err, ".tmp")) << r.err;
    EXPECT_TRUE(fs::is_empty("game"));

    // A folder where anyone may make files but only their owner may replace them: the replace is
    // refused, the record goes over the file in place, and the new file the tool made is removed.
    fs::create_directory("shared");
    fs::permissions("shared", fs::perms::all | fs::perms::sticky_bit);
    WriteFile("shared/Vantorel.cfg", Start());
    fs::permissions("shared/Vantorel.cfg", everyoneWrites);
    r = Tool("--file shared/Vantorel.cfg set fov 90", As::Unprivileged);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out,
                    "shared/Vantorel.cfg was written over in place: shared/Vantorel.cfg.tmp could not take "
                    "the place of shared/Vantorel.cfg (permission denied)"))
        << r.out;
    EXPECT_EQ(ReadFile("shared/Vantorel.cfg"), fov90);
    EXPECT_FALSE(fs::exists("shared/Vantorel.cfg.tmp"));
    fs::permissions("game", fs::perms::owner_all);
}

// When no write reaches the disk, the settings file is as it was: a file at most a record long is
// written over from its start and never cut first, so it does not pass through an empty state.
TEST_F(CfgTool, AWriteThatFailsLeavesTheFileAsItWas) {
    const Bytes ten = {21, 0, 0, 0, 22, 0, 0, 0, 0x11, 0x22};
    for (const Bytes& before : {Start(), ten}) {
        WriteFile(kFile, before);
        const Result r = ToolUnableToWrite("--force set fov 90");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(Has(r.err, "cannot write Vantorel.cfg: ")) << r.err;
        EXPECT_EQ(ReadFile(kFile), before) << before.size() << " bytes before";
        EXPECT_FALSE(fs::exists(kTemp));
    }
}

TEST_F(CfgTool, OutputThatCannotBeWrittenGivesStatus1) {
    WriteFile(kFile, Start());
    Result r = Tool("show", As::Caller, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "the output could not be written")) << r.err;
    r = Tool("set fov 90", As::Caller, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "the output could not be written; the settings file was changed all the same"))
        << r.err;
    EXPECT_EQ(F32(ReadFile(kFile), 8), 90.0f);
    EXPECT_EQ(Tool("--help", As::Caller, "/dev/full").status, 1);
}

TEST_F(CfgTool, ShowNamesEveryFieldWithValueUnitDefaultAndRange) {
    Bytes b = Start();
    PutI32(b, 0, 17);
    PutI32(b, 4, 0xDC); // a key without a name
    PutF32(b, 8, 150.0f);
    b[29] = 0x01;
    PutF32(b, Vehicle(95, 0), -0.0625f);
    WriteFile(kFile, b);
    const Result r = Tool("Show");
    ASSERT_EQ(r.status, 0) << r.err;
    const char* lines[] = {
        R"(chord +ctrl\+0xdc +keys +alt\+b +none)",
        R"(fov +150 \* +degrees +100 +70\.\.120)",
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
    const std::string table = r.out.substr(0, r.out.find("\n\n") + 1);
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 12) << "a heading, ten fields, two vehicles";
    const std::string rest = r.out.substr(table.size());
    EXPECT_EQ(rest.substr(0, rest.find("\nVantorel.ini")),
              "\n* fov: 150 is outside the window's range 70..120\n");
    EXPECT_EQ(ReadFile(kFile), b) << "show changes nothing";
}

// show gives the value the game uses (the default in place of a float that is not a finite number),
// marks every value the game replaces, cannot use or the window cannot reach, and says why under the
// table; a wide value widens its column for every row, up to what an 80-column console holds.
TEST_F(CfgTool, ShowMarksWhatTheGameDoesNotUseAsItIs) {
    Bytes b = Start();
    PutF32(b, 12, 4.8e30f);
    PutF32(b, 20, std::numeric_limits<float>::quiet_NaN());
    PutF32(b, 24, 7.0f);
    for (size_t axis = 0; axis < 3; ++axis)
        PutF32(b, 32 + 4 * axis, -1.1754944e-38f); // the widest a float is written
    PutF32(b, Vehicle(120, 0), -std::numeric_limits<float>::infinity());
    WriteFile(kFile, b);
    const Result r = Tool("show");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line : {
             R"(fov-aim-a +4\.8e\+30 \* +degrees +85 +kept at fov - 15)",
             R"(mouse-sensitivity +1 \* +x +1 +0\.1\.\.5)",
             R"(gamepad-sensitivity +7 \* +x +1 +0\.1\.\.2)",
             R"(vehicle-offset 120 +0 0 0 \* +units +0 0 0 +-0\.2\.\.0\.2 each)",
         })
        EXPECT_TRUE(std::regex_search(r.out, std::regex(std::string("(^|\n)") + line + "\n"))) << line << "\n"
                                                                                               << r.out;
    // The notes under the table, each wrapped for the console.
    const std::string notes = Unwrapped(r.out.substr(r.out.find("\n\n")));
    for (const char* note : {
             "\n* fov-aim-a: 4.8e+30 cannot be used: a field of view must be more than 0 and less than 180\n",
             "\n* mouse-sensitivity: the file holds nan, which the game replaces by the default, 1\n",
             "\n* gamepad-sensitivity: 7 is outside the window's range 0.1..2\n",
             "\n* vehicle-offset 120 right: the file holds -inf, which the game replaces by the default, 0\n",
         })
        EXPECT_TRUE(Has(notes, note)) << note << "\n" << r.out;
    EXPECT_TRUE(Has(r.out, "set refuses to write\nback the values it cannot use")) << r.out;
    // Every row of the table has its unit where the heading has it; a value too wide for the console
    // (the three offsets) stands on a line of its own, with the rest of its row under it.
    std::istringstream table(r.out.substr(0, r.out.find("\n\n")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(table, line);)
        lines.push_back(line);
    const size_t unit = lines[0].find("unit");
    EXPECT_TRUE(
        std::regex_search(r.out, std::regex(R"(\nfoot-offset +-1\.1754944e-38 -1\.1754944e-38 )"
                                            R"(-1\.1754944e-38\n +units +0 0 0 +-0\.2\.\.0\.2 each\n)")))
        << r.out;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_LE(line.size(), 80u) << line;
        if (i + 1 < lines.size() && lines[i + 1][0] == ' ') continue; // its row goes on below
        ASSERT_GT(line.size(), unit) << line;
        EXPECT_TRUE(line[unit - 1] == ' ' && line[unit] != ' ') << "the columns of\n"
                                                                << lines[0] << "\n"
                                                                << line;
    }
}

// A player in another folder than the game's is told that there is no file, and where it was looked
// for; a command that makes the file names it.
TEST_F(CfgTool, ShowWithoutAFileShowsTheDefaultsAndMakesNone) {
    const std::string here = dir_.Path().string();
    const Result r = Tool("show");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(
        Has(r.err, "warning: Vantorel.cfg does not exist (looked for at " + here +
                       "/Vantorel.cfg): shown are the defaults, which the game uses until it makes the "
                       "file. Run the tool in the game's folder, or name the file with --file PATH."))
        << r.err;
    EXPECT_TRUE(Has(Tool("--file " + here + "/other.cfg show").err,
                    "warning: " + here + "/other.cfg does not exist: "))
        << "a path from the root is where it was looked for";
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\nchord +alt\+b +keys +alt\+b)")));
    EXPECT_TRUE(
        std::regex_search(r.out, std::regex(R"(\nvehicle-offset MODEL +0 0 0 for every model 90\.\.159\n)")));
    EXPECT_FALSE(fs::exists(kFile));

    for (const char* command : {"set fov 90", "reset"}) {
        fs::remove(kFile);
        const Result made = Tool(command);
        EXPECT_EQ(made.status, 0) << command;
        EXPECT_TRUE(Has(made.out, "\nmade the new settings file " + here + "/Vantorel.cfg\n")) << made.out;
        EXPECT_EQ(Tool("show").err, "") << "no word of it once it is there";
        EXPECT_FALSE(Has(Tool(command).out, "made")) << command << " on the file that is there";
    }
}

// The values of Vantorel.ini by name: set writes them into the text file beside the settings file
// (which it leaves alone), keeping the player's lines; ranges are refused as the record's are.
TEST_F(CfgTool, TheValuesBeyondTheRecordGoIntoTheTextFileBesideIt) {
    WriteFile(kFile, Start());
    const Result made = Tool("set head-bob 0.3");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "head-bob: 1 -> 0.3\nmade the new file " + dir_.Path().string() + "/Vantorel.ini\n");
    EXPECT_EQ(ReadText("Vantorel.ini"),
              "[Vantorel]\r\nhead-bob = 0.3\r\nhorizon-lock = off\r\nvehicle-fov = 0\r\n"
              "pad-dead-zone = 0\r\npad-curve = 1\r\n");
    EXPECT_EQ(ReadFile(kFile), Start()) << "the settings file is not touched";

    std::ofstream("mine.ini", std::ios::binary)
        << "; my settings\n\n[Vantorel]\nhead-bob=0.5 ; calm\n[Other]\nx = 1\n";
    const Result set = Tool("--ini mine.ini set HORIZON-LOCK ON");
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "horizon-lock: off -> on\n");
    EXPECT_EQ(ReadText("mine.ini"),
              "; my settings\n\n[Vantorel]\nhead-bob=0.5 ; calm\nhorizon-lock = on\n[Other]\nx = 1\n");
    ASSERT_EQ(Tool("--ini=mine.ini set head-bob 0").status, 0);
    EXPECT_EQ(ReadText("mine.ini"),
              "; my settings\n\n[Vantorel]\nhead-bob=0 ; calm\nhorizon-lock = on\n[Other]\nx = 1\n");

    struct Refused {
        const char* args;
        const char* message;
    } refused[] = {
        {"set pad-curve 3.5",
         "vantorel-cfg: pad-curve 3.5 is outside 1 to 3 (add --force to write it all the same)"},
        {"set vehicle-fov 60", "vantorel-cfg: vehicle-fov 60 is outside 0, or 70 to 120 (add --force"},
        {"set horizon-lock yes", "vantorel-cfg: horizon-lock takes on or off, not \"yes\""},
        {"set head-bob", "vantorel-cfg: head-bob takes 1 value, not 0"},
        {"set head-bob 0,5", "vantorel-cfg: head-bob"},
        {"set head-bobb 0.5", "vantorel-cfg: unknown field \"head-bobb\"; did you mean head-bob?"},
        {"set pad-dead 0.1", "did you mean pad-dead-zone?"},
        {"--ini", "vantorel-cfg: --ini needs a PATH"},
    };
    const std::string before = ReadText("Vantorel.ini");
    for (const Refused& c : refused) {
        const Result r = Tool(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_TRUE(Has(r.err, c.message)) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(ReadText("Vantorel.ini"), before);
    const Result forced = Tool("--force set pad-curve 3.5");
    EXPECT_EQ(forced.status, 0);
    EXPECT_TRUE(Has(forced.err, "the game does not use it: it keeps pad-curve at its default, 1"))
        << forced.err;
    EXPECT_TRUE(Has(ReadText("Vantorel.ini"), "\r\npad-curve = 3.5\r\n"));

    // show lists them apart, under the file's name, with the lines the game does not use.
    const Result shown = Tool("show");
    ASSERT_EQ(shown.status, 0);
    const std::string part = shown.out.substr(shown.out.find("\nVantorel.ini:\n"));
    EXPECT_TRUE(std::regex_search(part, std::regex(R"(\nhead-bob +0\.3 +1 +0 to 1\n)"))) << part;
    EXPECT_TRUE(std::regex_search(part, std::regex(R"(\npad-curve +1 +1 +1 to 3\n)"))) << part;
    EXPECT_TRUE(
        Has(part, "Vantorel.ini line 6: pad-curve = 3.5 is out of range (1 to 3); the line is ignored"));
    fs::remove("Vantorel.ini");
    EXPECT_TRUE(Has(Tool("show").out, "\nVantorel.ini (not there: every value at its default):\n"));
    EXPECT_FALSE(fs::exists("Vantorel.ini"));
}

TEST_F(CfgTool, VersionAndHelp) {
    EXPECT_EQ(Tool("--version").out, std::string("vantorel-cfg ") + vt::kVersion + "\n");
    const Result help = Tool("help");
    EXPECT_EQ(help.status, 0);
    for (const char* field :
         {"chord", "fov-aim-b", "gamepad-sensitivity", "invert-gamepad", "vehicle-offset", "--force"})
        EXPECT_TRUE(Has(help.out, std::string("\n  ") + field + " ")) << field;
    EXPECT_TRUE(Has(Unwrapped(help.out), "settings window shows its model as \"Current Vehicle\""))
        << "where a player finds a vehicle's model";
    for (const char* args :
         {"--help", "-h", "'/?'", "HELP", "--file x.cfg help", "set fov 90 --help", "show -h"}) {
        const Result r = Tool(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.out, help.out) << args;
    }
    EXPECT_FALSE(fs::exists(kFile)) << "help changes nothing";
    // Plain text for an 80-column console.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(help.out.find('`'), std::string::npos);

    const Result none = Tool("");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err.rfind("usage: vantorel-cfg [--file PATH] show", 0), 0u) << none.err;
}

} // namespace
