// The demo program end to end: a short scenario file run into a fresh folder writes the frames,
// the video, one trace row per frame and the plot; a faulty scenario stops it before it starts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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

int RunDemo(const std::string& arguments, const fs::path& log) {
    const std::string cmd = std::string(VT_DEMO_PROGRAM) + " " + arguments + " > '" + log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

TEST_F(DemoProgram, WritesFramesVideoTraceAndPlot) {
    std::ofstream(dir_ / "short.txt")
        << "step 50\ncaption Look\nmouse 10 0\nrun 0.5\ncaption Aim\naim on\nrun 0.25\n";
    const fs::path out = dir_ / "out";
    ASSERT_EQ(RunDemo("--scenario '" + (dir_ / "short.txt").string() + "' --out '" + out.string() +
                          "' --png-every 4",
                      dir_ / "log.txt"),
              0)
        << Read(dir_ / "log.txt");
    const std::string log = Read(dir_ / "log.txt");
    EXPECT_NE(log.find("15 of 15 frames"), std::string::npos) << log;
    EXPECT_NE(log.find("15 frames (short.txt), 0.75 s of host time, in "), std::string::npos) << log;
    // The summary names every file the session leaves (the frames by their folder).
    EXPECT_NE(log.find((out / "frames").string() + "/ (6 PNG)"), std::string::npos) << log;
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(out)) {
        if (e.is_directory() || e.path().parent_path() == out / "frames") continue;
        ++files;
        EXPECT_NE(log.find(e.path().string()), std::string::npos) << e.path() << " is not in\n" << log;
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

    // Frames 0, 4, 8, 10 (first of its caption), 12 and the last one.
    int pngs = 0;
    for (const auto& e : fs::directory_iterator(out / "frames"))
        pngs += e.path().extension() == ".png";
    EXPECT_EQ(pngs, 6);
    EXPECT_TRUE(fs::exists(out / "frames" / "frame_00014.png"));
    // The video holds every frame, at the frames' size; the plot is a picture of gnuplot's size.
    const PngSize frame = PngSizeOf(out / "frames" / "frame_00014.png");
    EXPECT_EQ(VideoStream(out / "session.mp4"),
              std::to_string(frame.width) + "," + std::to_string(frame.height) + ",15");
    const PngSize plot = PngSizeOf(out / "plot.png");
    EXPECT_EQ(plot.width, 1000u);
    EXPECT_EQ(plot.height, 1180u);
}

// The trace's mode, view and window columns come from the plug-in's own variables, found by name in
// the loaded plug-in: a variable renamed in the plug-in but not in the simulator shows as "?".
TEST_F(DemoProgram, TheTraceShowsThePluginsViewAndWindow) {
    std::ofstream(dir_ / "modes.txt") << "step 40\nzoom 4\nrun 0.12\nzoom 1\nrun 0.2\n"
                                         "key alt on\nkey b on\nrun 0.08\nkey alt off\nkey b off\nrun 0.08\n";
    const fs::path out = dir_ / "out";
    ASSERT_EQ(RunDemo("--scenario '" + (dir_ / "modes.txt").string() + "' --out '" + out.string() + "'",
                      dir_ / "log.txt"),
              0)
        << Read(dir_ / "log.txt");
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
    EXPECT_EQ(rows, 12);
    for (const char* value : {"host", "first-person", "none", "on-foot", "closed", "open"})
        EXPECT_EQ(seen.count(value), 1u) << value;
}

// The edition is named as the other options take their values, after a space or an equals sign.
TEST_F(DemoProgram, TakesTheEditionEitherWay) {
    std::ofstream(dir_ / "one.txt") << "step 50\nrun 0.05\n";
    const std::string run =
        "--scenario '" + (dir_ / "one.txt").string() + "' --out '" + (dir_ / "out").string() + "' ";
    const struct {
        const char* option;
        int status;
        const char* said;
    } cases[] = {
        {"--edition 1.1", 0, "host edition 1.1"},
        {"--edition=1.1", 0, "host edition 1.1"},
        {"--edition 1.0", 0, "host edition 1.0"},
        {"--edition 2.0", 2, "--edition takes 1.0 or 1.1, not 2.0"},
        {"--edition", 2, "--edition takes 1.0 or 1.1\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunDemo(run + c.option, dir_ / "log.txt"), c.status) << c.option;
        EXPECT_NE(Read(dir_ / "log.txt").find(c.said), std::string::npos) << c.option << "\n"
                                                                          << Read(dir_ / "log.txt");
    }
}

TEST_F(DemoProgram, RefusesAFaultyScenarioWithItsLine) {
    std::ofstream(dir_ / "bad.txt") << "run 1\nfly 3\n";
    EXPECT_EQ(
        RunDemo("--scenario '" + (dir_ / "bad.txt").string() + "' --out '" + (dir_ / "out").string() + "'",
                dir_ / "log.txt"),
        2);
    EXPECT_NE(Read(dir_ / "log.txt").find("line 2: unknown command \"fly\""), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "trace.csv"));
}

} // namespace
