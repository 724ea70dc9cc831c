// What the demo writes while the session runs: PNG frames, the video (frames piped to ffmpeg), the
// per-frame CSV trace; and at the end the plot (gnuplot) and the summary.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sim/programs/demo/canvas.h"

namespace demo {

// One row of the trace.
struct TraceRow {
    unsigned frame;
    unsigned timeMs;
    const char* mode;   // "first-person" or "host"
    const char* view;   // none, on-foot, animated, in-vehicle, or ? when unknown
    const char* window; // open, closed or ?
    float yaw, pitch;   // degrees, from the host camera's look direction; yaw unwrapped
    float fov;          // the host's field of view
    float camera[3], look[3];
    float height;  // the camera's height over the character's origin, metres
    float rightUp; // the upward component of the camera's right row
    float roll;    // the camera's roll, degrees, positive with the right side up
    std::string caption;
};

struct RecorderOptions {
    std::string folder;      // absolute, where the files go
    std::string shownFolder; // as the player named it, for the summary
    int pngEvery;            // write every n-th frame as PNG, the first, the last under each caption and the
                             // last of all
    int framesPerSecond;
    int totalFrames;
};

class Recorder {
  public:
    explicit Recorder(const RecorderOptions& options);
    ~Recorder();

    // Records one finished frame and its trace row; prints progress.
    void Add(const Canvas& frame, const TraceRow& row);
    // A file the host or the plug-in left in the folder, for the summary.
    struct HostFile {
        const char* what;
        const char* name; // relative to the folder
    };
    // Ends the video, writes the plot, prints the summary: the session's host time and how long it
    // took, and every file it left (only those that are there). Returns false if anything failed,
    // and a session of no frames fails.
    bool Finish(const std::string& scenarioName, double hostSeconds, double wallSeconds,
                const std::vector<HostFile>& hostFiles);

  private:
    void WritePng(const Canvas& frame, unsigned index);
    // Writes the frame before this one, unless it was written already.
    void KeepLastFrame();
    // What gnuplot (or ffmpeg) said went wrong, from its exit status and the messages it left.
    std::string ToolFailure(const char* tool, int status, const std::string& messages) const;

    RecorderOptions options_;
    FILE* csv_ = nullptr;
    FILE* video_ = nullptr;
    int frames_ = 0;
    int pngs_ = 0;
    std::vector<std::string> failures_;
    std::vector<uint8_t> last_;
    int lastW_ = 0, lastH_ = 0;
    unsigned lastIndex_ = 0;
    bool lastKept_ = false; // last_ is written as a PNG already
    bool tty_ = false;
    std::string lastCaption_;
};

} // namespace demo
