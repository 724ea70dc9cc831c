// The demo program end to end: a short scenario file run into a fresh folder writes the frames,
// the video, one trace row per frame and the plot; a faulty scenario stops it before it starts, and
// a mistake in its options is named. The scenario of the docs does what its captions say, and the
// docs' pictures are made from it as tools/make_demo_pictures.sh makes them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs `command` in `folder`, its output (both streams) into `log`; the exit status.
int RunIn(const fs::path& folder, const std::string& command, const fs::path& log) {
    const std::string cmd = "cd '" + folder.string() + "' && " + command + " > '" + log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunDemo(const std::string& arguments, const fs::path& log) {
    return RunIn(log.parent_path(), std::string(VT_DEMO_PROGRAM) + " " + arguments, log);
}

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The width and height a PNG file's header gives (0 x 0 for a file that is no PNG).
struct PngSize {
    uint32_t width, height;
};
PngSize PngSizeOf(const fs::path& p) {
    const std::string b = Read(p);
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto word = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<uint8_t>(b[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

// "width,height,frames" of a video's first stream, as ffprobe counts them.
std::string VideoStream(const fs::path& p) {
    const std::string cmd = "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                            "stream=width,height,nb_read_frames -of csv=p=0 '" +
                            p.string() + "'";
    FILE* probe = popen(cmd.c_str(), "r");
    if (probe == nullptr) return "ffprobe did not start";
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, probe) != nullptr)
        out += buffer;
    pclose(probe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

class DemoProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vantorel-demo-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The trace's rows, each split at its commas but for the caption, the last column, which may hold
// commas of its own.
std::vector<std::vector<std::string>> TraceRows(const fs::path& trace) {
    constexpr size_t kBeforeCaption = 14;
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string> lines = Lines(Read(trace));
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> column;
        std::stringstream fields(lines[i]);
        for (std::string f; column.size() < kBeforeCaption && std::getline(fields, f, ',');)
            column.push_back(f);
        std::string caption;
        std::getline(fields, caption);
        column.push_back(caption);
        rows.push_back(column);
    }
    return rows;
}

std::set<std::string> Pngs(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".png") names.insert(e.path().filename().string());
    return names;
}

TEST_F(DemoProgram, WritesFramesVideoTraceAndPlot) {
    std::ofstream(dir_ / "short.txt")
        << "step 50\ncaption Look\nmouse 10 0\nrun 0.5\ncaption Aim\naim on\nrun 0.25\n";
    const fs::path out = dir_ / "out";
    // The folder as the player names it, in the folder the demo runs in.
    ASSERT_EQ(RunDemo("--scenario short.txt --out out --png-every 4", dir_ / "log.txt"), 0)
        << Read(dir_ / "log.txt");
    const std::string log = Read(dir_ / "log.txt");
    EXPECT_EQ(log.rfind("Vantorel demo: short.txt, host edition 1.0, 15 frames of ", 0), 0u) << log;
    EXPECT_NE(log.find(" into out\n"), std::string::npos) << log;
    for (const std::string& line : Lines(log))
        EXPECT_LE(line.size(), 160u) << line;
    EXPECT_NE(log.find("15 of 15 frames"), std::string::npos) << log;
    EXPECT_NE(log.find("15 frames (short.txt), 0.75 s of host time, in "), std::string::npos) << log;
    // The summary names every file the session leaves (the frames by their folder).
    EXPECT_NE(log.find("out/frames/ (6 PNG)"), std::string::npos) << log;
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(out)) {
        if (e.is_directory() || e.path().parent_path() == out / "frames") continue;
        ++files;
        const std::string named = "out/" + fs::relative(e.path(), out).string();
        EXPECT_NE(log.find(named), std::string::npos) << named << " is not in\n" << log;
    }
    EXPECT_GE(files, 8) << "video, trace, plot and its script and messages, settings, log, animation file";

    // One header and one row per frame, the host time advancing by the step.
    std::ifstream trace(out / "trace.csv");
    std::string line;
    int rows = 0;
    std::getline(trace, line);
    EXPECT_EQ(line.rfind("frame,time_ms,mode,view,window,yaw_deg,pitch_deg,fov_deg,", 0), 0u) << line;
    std::string last;
    while (std::getline(trace, line))
        ++rows, last = line;
    EXPECT_EQ(rows, 15);
    EXPECT_EQ(last.rfind("14,750,", 0), 0u) << last;
    EXPECT_NE(last.find("\"Aim\""), std::string::npos) << last;

    // Every fourth frame, and the last under each caption (it shows what the caption says): frames 0,
    // 4, 8, 9 (the last of "Look"), 12 and 14 (the last of "Aim", and of all).
    EXPECT_EQ(Pngs(out / "frames"),
              (std::set<std::string>{"frame_00000.png", "frame_00004.png", "frame_00008.png",
                                     "frame_00009.png", "frame_00012.png", "frame_00014.png"}));
    // The video holds every frame, at the frames' size; the plot is a picture of gnuplot's size.
    const PngSize frame = PngSizeOf(out / "frames" / "frame_00014.png");
    EXPECT_EQ(VideoStream(out / "session.mp4"),
              std::to_string(frame.width) + "," + std::to_string(frame.height) + ",15");
    const PngSize plot = PngSizeOf(out / "plot.png");
    EXPECT_EQ(plot.width, 1000u);
    EXPECT_EQ(plot.height, 1180u);

    // Every frame kept, each once, and counted so.
    ASSERT_EQ(RunDemo("--scenario short.txt --out out --png-every 1", dir_ / "log.txt"), 0)
        << Read(dir_ / "log.txt");
    EXPECT_EQ(Pngs(out / "frames").size(), 15u);
    EXPECT_NE(Read(dir_ / "log.txt").find("out/frames/ (15 PNG)"), std::string::npos)
        << Read(dir_ / "log.txt");
}

// Every session starts from the defaults: the values beyond the record an earlier session left in
// the same folder are not this one's (they would calm its camera), and are named only when written.
TEST_F(DemoProgram, EverySessionStartsFromTheDefaults) {
    std::ofstream(dir_ / "calm.txt") << "step 50\nini head-bob 0\nrun 0.1\n";
    std::ofstream(dir_ / "plain.txt") << "step 50\nrun 0.1\n";
    ASSERT_EQ(RunDemo("--scenario calm.txt --out out", dir_ / "log.txt"), 0) << Read(dir_ / "log.txt");
    EXPECT_NE(
        Read(dir_ / "log.txt").find("values beyond the record the session ended with: out/Vantorel.ini"),
        std::string::npos)
        << Read(dir_ / "log.txt");
    ASSERT_TRUE(fs::exists(dir_ / "out" / "Vantorel.ini"));
    ASSERT_EQ(RunDemo("--scenario plain.txt --out out", dir_ / "log.txt"), 0) << Read(dir_ / "log.txt");
    EXPECT_FALSE(fs::exists(dir_ / "out" / "Vantorel.ini"));
    EXPECT_EQ(Read(dir_ / "log.txt").find("Vantorel.ini"), std::string::npos) << Read(dir_ / "log.txt");
}

// A scenario that runs no frame says so, and the summary names only what the session wrote: no
// frames, video, plot or settings file, and no tool blamed for it.
TEST_F(DemoProgram, ASessionOfNoFramesSaysWhyAndNamesOnlyWhatItWrote) {
    std::ofstream(dir_ / "still.txt") << "caption Nothing happens\nmouse 5 0\n";
    std::ofstream(dir_ / "one.txt") << "step 50\nrun 0.05\n";
    // An earlier session's outputs in the same folder are not taken for this one's.
    ASSERT_EQ(RunDemo("--scenario one.txt --out out", dir_ / "log.txt"), 0) << Read(dir_ / "log.txt");
    ASSERT_EQ(RunDemo("--scenario still.txt --out out", dir_ / "log.txt"), 1) << Read(dir_ / "log.txt");
    const std::string log = Read(dir_ / "log.txt");
    EXPECT_NE(log.find("PROBLEM: the session ran no frames (the scenario has no run or cursor command"),
              std::string::npos)
        << log;
    for (const char* absent : {"gnuplot", "ffmpeg", "session.mp4", "plot.png", "Vantorel.cfg", "frames/"})
        EXPECT_EQ(log.find(absent), std::string::npos) << absent << " in\n" << log;
    for (const std::string& line : Lines(log)) {
        const size_t at = line.find(" out/");
        if (at == std::string::npos || line.find("PROBLEM") != std::string::npos) continue;
        const std::string named = line.substr(at + 1);
        EXPECT_TRUE(fs::exists(dir_ / named)) << named << " is named but not there";
    }
    EXPECT_NE(log.find("out/trace.csv"), std::string::npos) << log;
}

// The scenario the docs give as an example, run as they say, does what its captions say: the mouse
// turns the view left (yaw grows), the pad then looks up, and the look behind in the car turns it
// half round.
TEST_F(DemoProgram, TheScenarioOfTheDocsDoesWhatItsCaptionsSay) {
    const fs::path out = dir_ / "short";
    ASSERT_EQ(RunDemo(std::string("--scenario ") + VT_SOURCE_DIR + "/docs/demo-scenario.txt --out short",
                      dir_ / "log.txt"),
              0)
        << Read(dir_ / "log.txt");
    float yawBefore = 0, yawAfter = 0, pitchBefore = 0, pitchAfter = 0, mostBehind = 0;
    bool underLook = false;
    for (const auto& row : TraceRows(out / "trace.csv")) {
        ASSERT_GE(row.size(), 15u);
        const float yaw = std::stof(row[5]), pitch = std::stof(row[6]);
        const std::string& caption = row[14];
        if (caption.find("Look left with the mouse, then up with the pad") != std::string::npos) {
            if (!underLook) yawBefore = yaw, pitchBefore = pitch;
            underLook = true;
            yawAfter = yaw, pitchAfter = pitch;
        }
        if (caption.find("a look behind") != std::string::npos)
            mostBehind = std::max(mostBehind, std::fabs(yaw));
    }
    ASSERT_TRUE(underLook) << "no row under the caption of the mouse look";
    EXPECT_GT(yawAfter, yawBefore + 30) << "yaw grows to the left";
    EXPECT_GT(pitchAfter, pitchBefore + 10) << "pitch grows upwards";
    EXPECT_NEAR(mostBehind, 180.0f, 1.0f);
}

// docs/demo-frame.png is the last frame under its caption and docs/demo-plot.png the session's plot,
// as make demo-pictures makes them (here from a short scenario with that caption).
TEST_F(DemoProgram, TheDocsPicturesAreTheLastFrameUnderTheirCaptionAndThePlot) {
    std::ofstream(dir_ / "pictures.txt")
        << "step 40\ncaption Before\nrun 0.2\n"
           "caption Drag the field-of-view slider up: the view behind the window "
           "widens\nmouse 10 0\nrun 0.2\ncaption After\nrun 0.12\n";
    fs::create_directories(dir_ / "docs");
    ASSERT_EQ(RunIn(dir_,
                    std::string(VT_SOURCE_DIR) + "/tools/make_demo_pictures.sh " + VT_DEMO_PROGRAM +
                        " scratch docs --scenario pictures.txt",
                    dir_ / "log.txt"),
              0)
        << Read(dir_ / "log.txt");
    EXPECT_NE(Read(dir_ / "log.txt").find("docs/demo-frame.png: frame 9 of the demo"), std::string::npos)
        << Read(dir_ / "log.txt");
    EXPECT_EQ(Read(dir_ / "docs" / "demo-frame.png"), Read(dir_ / "scratch" / "frames" / "frame_00009.png"));
    EXPECT_EQ(Read(dir_ / "docs" / "demo-plot.png"), Read(dir_ / "scratch" / "plot.png"));
    EXPECT_EQ(PngSizeOf(dir_ / "docs" / "demo-plot.png").width, 1000u);
}

// The trace's mode and view columns come from what the host sees (the plug-in's jump in the host's
// code, the character's state), its window column from the plug-in's own flag, found by name in the
// loaded plug-in: a variable renamed in the plug-in but not in the simulator shows as "?".
TEST_F(DemoProgram, TheTraceShowsThePluginsViewAndWindow) {
    std::ofstream(dir_ / "modes.txt") << "step 40\nzoom 4\nrun 0.12\nzoom 1\nrun 0.2\n"
                                         "key alt on\nkey b on\nrun 0.08\nkey alt off\nkey b off\nrun 0.08\n"
                                         "enter-vehicle\nrun 0.08\n";
    const fs::path out = dir_ / "out";
    ASSERT_EQ(RunDemo("--scenario modes.txt --out out", dir_ / "log.txt"), 0) << Read(dir_ / "log.txt");
    std::ifstream trace(out / "trace.csv");
    std::string line;
    std::getline(trace, line); // the header
    std::set<std::string> seen;
    int rows = 0, unknown = 0;
    std::string firstUnknown;
    while (std::getline(trace, line)) {
        ++rows;
        std::vector<std::string> column;
        std::stringstream fields(line);
        for (std::string f; column.size() < 5 && std::getline(fields, f, ',');)
            column.push_back(f);
        ASSERT_EQ(column.size(), 5u) << line;
        for (int c = 2; c < 5; ++c) {
            seen.insert(column[c]);
            if (column[c] != "?") continue;
            if (unknown++ == 0) firstUnknown = line;
        }
    }
    EXPECT_EQ(unknown, 0) << "the first row with \"?\": " << firstUnknown;
    EXPECT_EQ(rows, 14);
    for (const char* value : {"host", "first-person", "none", "on-foot", "in-vehicle", "closed", "open"})
        EXPECT_EQ(seen.count(value), 1u) << value;
}

// The options: the edition after a space or an equals sign, --help, and every mistake named with
// what the option takes; the mode trace takes the edition and the folder to run in.
TEST_F(DemoProgram, ReadsItsOptionsAndNamesEveryMistake) {
    std::ofstream(dir_ / "one.txt") << "step 50\nrun 0.05\n";
    const std::string run = "--scenario one.txt --out out ";
    const struct {
        std::string options;
        int status;
        const char* said;
    } cases[] = {
        {run + "--edition 1.1", 0, "host edition 1.1"},
        {run + "--edition=1.1", 0, "host edition 1.1"},
        {run + "--edition 1.0", 0, "host edition 1.0"},
        {run + "--edition 2.0", 2, "--edition takes 1.0 or 1.1, not 2.0"},
        {run + "--edition", 2, "--edition takes 1.0 or 1.1\n"},
        {"--help", 0, "usage: vantorel-sim [--scenario FILE]"},
        {run + "-h", 0, "usage: vantorel-sim [--scenario FILE]"},
        {run + "--png-every 0", 2, "--png-every: \"0\" is not a whole number of 1 or more\nusage: "},
        {run + "--png-every abc", 2, "--png-every: \"abc\" is not a whole number of 1 or more"},
        {run + "--png-every 1.5", 2, "--png-every: \"1.5\" is not a whole number"},
        {run + "--png-every", 2, "--png-every needs a number N"},
        {"--out out --scenario", 2, "--scenario needs a scenario FILE"},
        {"--scenario nosuch.txt --out out", 2,
         "cannot read the scenario file nosuch.txt: No such file or directory"},
        {"--scenario out --out out", 2, "cannot read the scenario file out: it is a folder"},
        {run + "--fast", 2, "unknown option: --fast\nusage: "},
        {"--mode-trace --help", 0, "usage: vantorel-sim [--scenario FILE]"},
        {"--mode-trace --out trace --edition 1.1", 0, "host edition 1.1, plug-in loaded"},
        {"--mode-trace --scenario one.txt", 2,
         "--mode-trace runs a script of its own and takes only --edition and "
         "--out, not --scenario"},
        {"--mode-trace --out", 2, "--out needs a FOLDER"},
    };
    fs::create_directories(dir_ / "out");
    for (const auto& c : cases) {
        EXPECT_EQ(RunDemo(c.options, dir_ / "log.txt"), c.status) << c.options;
        EXPECT_NE(Read(dir_ / "log.txt").find(c.said), std::string::npos) << c.options << "\n"
                                                                          << Read(dir_ / "log.txt");
    }
    // The mode trace's session ran in the folder it was given.
    EXPECT_EQ(fs::file_size(dir_ / "trace" / "Vantorel.cfg"), 884u);
    EXPECT_TRUE(fs::exists(dir_ / "trace" / "settings_window.png"));
    EXPECT_FALSE(fs::exists(dir_ / "Vantorel.cfg"));
}

TEST_F(DemoProgram, RefusesAFaultyScenarioWithItsLine) {
    std::ofstream(dir_ / "bad.txt") << "run 1\nfly 3\n";
    EXPECT_EQ(RunDemo("--scenario bad.txt --out out", dir_ / "log.txt"), 2);
    EXPECT_NE(Read(dir_ / "log.txt").find("line 2: unknown command \"fly\""), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "trace.csv"));
}

} // namespace
