/*
 * Writes a session's frames to disk as they arrive and reports on them at the end. The constructor
 * clears old outputs and opens the trace; Add then sends each frame to the ffmpeg pipe, to a PNG
 * when one is due, and to a CSV row. A copy of the latest frame is held back, because only the
 * next caption or the end of the session shows that it was the last of its kind. Finish closes the
 * trace and the video before it plots and lists the files. Most problems are collected in
 * failures_ rather than stopping the session, and that list decides the result of Finish.
 */
#include "sim/programs/demo/recorder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace demo {

namespace {

std::string Path(const RecorderOptions& o, const std::string& name) {
    return o.folder + "/" + name;
}

// Quotes a field for CSV and doubles the quotes inside it, so a caption with commas stays in one
// column: say "hi" becomes "say ""hi""".
std::string CsvText(const std::string& s) {
    std::string out = "\"";
    for (char c : s)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

} // namespace

Recorder::Recorder(const RecorderOptions& options) : options_(options) {
    // This also creates the session folder itself, which the trace file opened below needs. Old
    // PNGs are removed because a shorter session would otherwise leave higher-numbered frames of
    // the earlier one among its own.
    std::filesystem::create_directories(Path(options_, "frames"));
    for (const auto& e : std::filesystem::directory_iterator(Path(options_, "frames")))
        if (e.path().extension() == ".png") std::filesystem::remove(e.path());
    // What an earlier session left, so that the summary names only what this one writes.
    for (const char* name : {"session.mp4", "trace.csv", "plot.png", "plot.gp", "plot.log"})
        std::filesystem::remove(Path(options_, name));
    csv_ = std::fopen(Path(options_, "trace.csv").c_str(), "w");
    if (csv_ == nullptr)
        failures_.push_back("could not write trace.csv");
    else
        std::fprintf(
            csv_, "frame,time_ms,mode,view,window,yaw_deg,pitch_deg,fov_deg,cam_x,cam_y,cam_z,look_x,look_y,"
                  "look_z,cam_height_m,roll_deg,caption\n");
    tty_ = isatty(STDOUT_FILENO) != 0;
}

// Closes only what is still open: Finish sets both pointers to null, so nothing is closed twice.
Recorder::~Recorder() {
    if (csv_ != nullptr) std::fclose(csv_);
    if (video_ != nullptr) pclose(video_);
}

// The index is padded to five digits so that the files sort in frame order; frame 42 becomes
// frame_00042.png.
void Recorder::WritePng(const Canvas& frame, unsigned index) {
    char name[64];
    std::snprintf(name, sizeof name, "frames/frame_%05u.png", index);
    if (frame.WritePng(Path(options_, name)))
        ++pngs_;
    else
        failures_.push_back(std::string("could not write ") + name);
}

// Does nothing before the first frame or when the held frame is already on disk, so Add and Finish
// can both call it freely. The canvas is rebuilt at the stored size so that its pixel buffer
// matches the copied bytes.
void Recorder::KeepLastFrame() {
    if (last_.empty() || lastKept_) return;
    Canvas lastFrame(lastW_, lastH_);
    std::memcpy(lastFrame.Pixels(), last_.data(), last_.size());
    WritePng(lastFrame, lastIndex_);
    lastKept_ = true;
}

std::string Recorder::ToolFailure(const char* tool, int status, const std::string& messages) const {
    // The status is a wait status, as pclose and system return it, not a plain exit code. A tool
    // that did not exit normally, for example one ended by a signal, gives -1. The shell uses 127
    // for a command it cannot find.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 127) return std::string(tool) + " is not installed (tools/install_deps.sh installs it)";
    if (messages.empty()) return std::string(tool) + " failed (exit " + std::to_string(code) + ")";
    // What the tool said last, which names the fault ("line 18: x range is invalid").
    std::string said;
    std::ifstream in(Path(options_, messages));
    // Lines made up only of blanks and carets are passed over, since a caret line merely points at
    // a column of the line before it.
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(" \t^") != std::string::npos) said = line;
    said.erase(0, said.find_first_not_of(" \t"));
    return std::string(tool) + " failed" + (said.empty() ? "" : ": " + said) + " (" + options_.shownFolder +
           "/" + messages + ")";
}

void Recorder::Add(const Canvas& frame, const TraceRow& r) {
    // The pipe is opened with the first frame because its size is needed for the command. The test
    // of frames_ keeps a failed or closed pipe from being opened again on later frames.
    if (video_ == nullptr && frames_ == 0) {
        // Raw video has no header, so the size, pixel format and rate given here are all ffmpeg
        // knows about the stream. Later frames must have the same size as the first.
        const std::string cmd =
            "ffmpeg -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgba -s " +
            std::to_string(frame.Width()) + "x" + std::to_string(frame.Height()) + " -r " +
            std::to_string(options_.framesPerSecond) +
            " -i - -c:v libx264 -preset veryfast -crf 24 -pix_fmt yuv420p -movflags +faststart '" +
            Path(options_, "session.mp4") + "'";
        video_ = popen(cmd.c_str(), "w");
        if (video_ == nullptr) failures_.push_back("could not start ffmpeg");
    }
    if (video_ != nullptr) {
        const size_t bytes = static_cast<size_t>(frame.Width()) * frame.Height() * 4;
        // After a short write the video is given up, while the PNGs and the trace carry on. With
        // video_ null, Finish does not report the same pipe again.
        if (std::fwrite(frame.Pixels(), 1, bytes, video_) != bytes) {
            failures_.push_back("ffmpeg stopped taking frames");
            pclose(video_);
            video_ = nullptr;
        }
    }
    // PNGs: every n-th frame, and the last frame under every caption, which shows what the caption
    // says (its first shows the state before the caption's action).
    if (frames_ > 0 && r.caption != lastCaption_) KeepLastFrame();
    // This must come after the KeepLastFrame call above, which still needs the old flag and
    // pixels. With pngEvery at 10, frames 0, 10 and 20 are written; if the caption changes at
    // frame 14, frame 13 is written as well. pngEvery must not be zero, as it is the divisor.
    lastKept_ = frames_ % options_.pngEvery == 0;
    if (lastKept_) WritePng(frame, r.frame);
    lastCaption_ = r.caption;
    // The pixels are copied because the demo's main loop draws its next frame into the same
    // canvas.
    last_.assign(frame.Pixels(), frame.Pixels() + static_cast<size_t>(frame.Width()) * frame.Height() * 4);
    lastW_ = frame.Width(), lastH_ = frame.Height();
    lastIndex_ = r.frame;

    // The order must match the header written in the constructor and the column numbers in the
    // plot script, where height is column 15 and roll column 16.
    if (csv_ != nullptr)
        std::fprintf(csv_, "%u,%u,%s,%s,%s,%.3f,%.3f,%.3f,%.4f,%.4f,%.4f,%.5f,%.5f,%.5f,%.5f,%.4f,%s\n",
                     r.frame, r.timeMs, r.mode, r.view, r.window, static_cast<double>(r.yaw),
                     static_cast<double>(r.pitch), static_cast<double>(r.fov),
                     static_cast<double>(r.camera[0]), static_cast<double>(r.camera[1]),
                     static_cast<double>(r.camera[2]), static_cast<double>(r.look[0]),
                     static_cast<double>(r.look[1]), static_cast<double>(r.look[2]),
                     static_cast<double>(r.height), static_cast<double>(r.roll), CsvText(r.caption).c_str());
    ++frames_;
    // A terminal line is rewritten in place, so it can be updated often; redirected output gets a
    // new line each time and is updated every 100 frames.
    const bool report = tty_ ? (frames_ % 5 == 0 || frames_ == options_.totalFrames)
                             : (frames_ % 100 == 0 || frames_ == options_.totalFrames);
    if (report) {
        std::printf(tty_ ? "\rrendering: %d of %d frames" : "rendering: %d of %d frames\n", frames_,
                    options_.totalFrames);
        // The terminal form ends without a newline, so a line-buffered stdout would hold it back.
        std::fflush(stdout);
    }
}

bool Recorder::Finish(const std::string& scenarioName, double hostSeconds, double wallSeconds,
                      const std::vector<HostFile>& hostFiles) {
    if (tty_) std::printf("\n");
    KeepLastFrame();
    // The trace is closed before gnuplot reads it, so that its buffered rows are in the file.
    if (csv_ != nullptr) std::fclose(csv_), csv_ = nullptr;
    if (video_ != nullptr) {
        // pclose waits for ffmpeg to end, so the video is finished before the summary looks for
        // it. No message file is passed, because ffmpeg's errors went straight to the session's
        // own error output.
        const int status = pclose(video_);
        if (status != 0) failures_.push_back(ToolFailure("ffmpeg", status, "") + "; its messages are above");
        video_ = nullptr;
    }
    if (frames_ == 0)
        failures_.push_back(
            "the session ran no frames (the scenario has no run or cursor command that lasts a "
            "frame), so there are no pictures, no video and no plot");
    // The plot: the camera's roll and height over the character, yaw, pitch and field of view over
    // host time, with the view kind and, in a panel of
    // its own, the settings window underneath.
    const std::string gp = Path(options_, "plot.gp");
    if (frames_ == 0) {
        // Nothing to plot: gnuplot would only say that the range of host time is empty.
    } else if (FILE* f = std::fopen(gp.c_str(), "w")) {
        const std::string csv = Path(options_, "trace.csv");
        // Seven panels are stacked from the top, each origin being the one above less the panel's
        // own height: 0.822 - 0.153 = 0.669. Times are divided by 1000 to give seconds. The views
        // "none" and "?" both plot as 0, and an unknown window state plots as closed. Each panel
        // takes one csv argument, so a new panel needs another.
        std::fprintf(
            f,
            "set terminal pngcairo size 1000,1180 font 'sans,10'\n"
            "set output '%s'\n"
            "set datafile separator ','\n"
            "set key autotitle columnhead top left\n"
            "set grid\n"
            "set multiplot title 'Vantorel demo: %s'\n"
            "set lmargin 12\n"
            "set rmargin 3\n"
            "set size 1,0.153\n"
            "set origin 0,0.822\n"
            "set ylabel 'roll (deg)'\n"
            "plot '%s' using ($2/1000):16 with lines lw 2 lc rgb '#8c564b' title 'camera roll against the "
            "horizon'\n"
            "set origin 0,0.669\n"
            "set ylabel 'height (m)'\n"
            "plot '%s' using ($2/1000):15 with lines lw 2 lc rgb '#e377c2' title 'camera height over the "
            "character'\n"
            "set origin 0,0.516\n"
            "set ylabel 'yaw (deg)'\n"
            "plot '%s' using ($2/1000):6 with lines lw 2 lc rgb '#1f77b4' title 'yaw (from the look "
            "direction)'\n"
            "set origin 0,0.363\n"
            "set ylabel 'pitch (deg)'\n"
            "plot '%s' using ($2/1000):7 with lines lw 2 lc rgb '#d62728' title 'pitch'\n"
            "set origin 0,0.21\n"
            "set ylabel 'FOV (deg)'\n"
            "plot '%s' using ($2/1000):8 with lines lw 2 lc rgb '#2ca02c' title 'field of view the "
            "host receives'\n"
            "set size 1,0.121\n"
            "set origin 0,0.089\n"
            "set ylabel 'view'\n"
            "set yrange [-0.5:3.5]\n"
            "set ytics ('none' 0, 'on foot' 1, 'animated' 2, 'in vehicle' 3)\n"
            "view(s) = s eq 'on-foot' ? 1 : s eq 'animated' ? 2 : s eq 'in-vehicle' ? 3 : 0\n"
            "plot '%s' using ($2/1000):(view(strcol(4))) with steps lw 2 lc rgb '#444444' title "
            "'view kind'\n"
            "set size 1,0.089\n"
            "set origin 0,0\n"
            "set ylabel 'window'\n"
            "set xlabel 'host time (s)'\n"
            "set yrange [-0.3:1.3]\n"
            "set ytics ('closed' 0, 'open' 1)\n"
            "plot '%s' using ($2/1000):(strcol(5) eq 'open' ? 1 : 0) with steps lw 2 lc rgb '#9467bd' "
            "title 'settings window'\n"
            "unset multiplot\n",
            Path(options_, "plot.png").c_str(), scenarioName.c_str(), csv.c_str(), csv.c_str(), csv.c_str(),
            csv.c_str(), csv.c_str(), csv.c_str(), csv.c_str());
        // Closing the script flushes it before gnuplot starts.
        std::fclose(f);
        // Gnuplot's error output goes to plot.log, from which ToolFailure takes the last telling
        // line.
        const std::string cmd = "gnuplot '" + gp + "' 2> '" + Path(options_, "plot.log") + "'";
        if (const int status = std::system(cmd.c_str()); status != 0)
            failures_.push_back(ToolFailure("gnuplot", status, "plot.log"));
    } else {
        failures_.push_back("could not write plot.gp");
    }

    // Everything the session left in its folder, and only that.
    const std::string& o = options_.shownFolder;
    // For the recorder's own outputs, being there means written by this session, since the
    // constructor removed earlier ones.
    const auto there = [this](const std::string& name) {
        return std::filesystem::exists(Path(options_, name));
    };
    std::printf("\nDemo finished: %d frames (%s), %.2f s of host time, in %.1f s\n", frames_,
                scenarioName.c_str(), hostSeconds, wallSeconds);
    if (pngs_ > 0) std::printf("  frames:    %s/frames/ (%d PNG)\n", o.c_str(), pngs_);
    const struct {
        const char* what;
        const char* name;
    } outputs[] = {{"video:    ", "session.mp4"}, {"trace:    ", "trace.csv"}, {"plot:     ", "plot.png"}};
    for (const auto& output : outputs)
        if (there(output.name)) std::printf("  %s %s/%s\n", output.what, o.c_str(), output.name);
    if (there("plot.gp"))
        std::printf("  its script and gnuplot's messages: %s/plot.gp, %s/plot.log\n", o.c_str(), o.c_str());
    for (const HostFile& file : hostFiles)
        if (there(file.name)) std::printf("  %s: %s/%s\n", file.what, o.c_str(), file.name);
    for (const std::string& f : failures_)
        std::printf("  PROBLEM: %s\n", f.c_str());
    // A single recorded problem makes the result false, even when the other outputs were written.
    return failures_.empty();
}

} // namespace demo
