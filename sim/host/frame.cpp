/*
 * Keeps a sorted list of functions for each stage and walks it just before the host's own call for
 * that stage, which goes through the code pieces in Pieces. The timer lives in image memory, the
 * frame count and character list in Frames, and a layer resets both whenever the image is laid.
 * LayHostImage must therefore have run before the first RunFrame.
 */
#include "sim/host/frame.h"

#include <algorithm>
#include <vector>

#include "kit/host_call.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/os.h"
#include "sim/host/sites.h"

namespace sim {

FrameState Frames;
FrameTimings LastFrameTimings;

namespace {

struct StageEntry {
    int order;
    StageFn fn;
    const char* file;
};
// A function-local static, so the lists exist by the first registration, whichever file's static
// objects are constructed first.
std::vector<StageEntry>& StageList(Stage s) {
    static std::vector<StageEntry> lists[static_cast<int>(Stage::Count)];
    return lists[static_cast<int>(s)];
}

bool RunsBefore(const StageEntry& a, const StageEntry& b) {
    if (a.order != b.order) return a.order < b.order;
    return CompareSourceFiles(a.file, b.file) < 0;
}

// Each list is kept in running order as it is registered, so a frame only walks it.
void RunStage(Stage s) {
    for (const StageEntry& e : StageList(s))
        e.fn();
}

// The host's parts of each stage that run through the laid sites.
void AdvanceTime(uint32_t deltaMs) {
    PutU32(map::kTimerMs(), GetU32(map::kTimerMs()) + deltaMs);
}

void ReadInput() {
    vt::CallCdecl<void>(Pieces.input, map::kInputObject());
}

void ProcessCamera() {
    vt::CallCdecl<void>(Pieces.cameraProcess, map::kCamera);
}

void ProcessCharacters() {
    for (int i = 0; i < Frames.characterCount; ++i) {
        const uint32_t c = Frames.characters[i];
        vt::CallCdecl<void>(Pieces.characterProcess, c);
        vt::CallCdecl<void>(Pieces.characterScale, c);
        vt::CallCdecl<void>(Pieces.characterHead, c);
    }
}

void Draw() {
    vt::CallCdecl<void>(Pieces.drawing);
}

void ResetFrames() {
    Frames = {};
    Claim(map::kTimerMs(), 4, "host timer");
    PutU32(map::kTimerMs(), 0);
}
// Order 0 puts the reset ahead of higher-order layers, so characters that those add to Frames are
// not wiped.
SIM_LAYER(0, ResetFrames);

} // namespace

StageRegistration::StageRegistration(Stage stage, int order, StageFn fn, const char* file) {
    std::vector<StageEntry>& list = StageList(stage);
    const StageEntry entry{order, fn, file};
    // upper_bound inserts after equal entries, which keeps registration order within one file.
    list.insert(std::upper_bound(list.begin(), list.end(), entry, RunsBefore), entry);
}

template <typename F> static void Timed(double& ns, F call) {
    const double t0 = NowNs();
    call();
    ns = NowNs() - t0;
}

void RunFrame(uint32_t deltaMs) {
    AdvanceTime(deltaMs);
    RunStage(Stage::Time);
    RunStage(Stage::Input);
    Timed(LastFrameTimings.input, ReadInput);
    RunStage(Stage::Camera);
    Timed(LastFrameTimings.camera, ProcessCamera);
    RunStage(Stage::Characters);
    Timed(LastFrameTimings.characters, ProcessCharacters);
    Timed(LastFrameTimings.weapons, [] { RunStage(Stage::Weapons); });
    RunStage(Stage::Drawing);
    Timed(LastFrameTimings.drawing, Draw);
    ++Frames.frame;
}

void RunFrameBack(uint32_t backMs) {
    // With backMs 16 the delta is 0xFFFFFFF0, and a timer at 1000 wraps to 984.
    RunFrame(0u - backMs); // the timer advances modulo 2^32
}

} // namespace sim
