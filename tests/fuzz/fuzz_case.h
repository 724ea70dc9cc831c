// What a fuzz case means: two bytes giving the length of the settings file the case starts from (0 to
// 2048; fewer bytes when the case ends sooner), the file's bytes, then the host frames, four bytes each
// (keys, mouse, pad, camera; bytes past the end of the case are 0), at least one frame and at most 400.
// The libFuzzer harness, its replay over the static library and the replay through the loaded plug-in
// under both loaders all read cases this way.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kFuzzMaxFileSize = 2048;
constexpr int kFuzzMaxFrames = 400;

struct FuzzCase {
    const uint8_t* file;
    size_t fileLength;
    const uint8_t* frames;
    size_t frameBytes;
    [[nodiscard]] int FrameCount() const;
};

FuzzCase SplitFuzzCase(const uint8_t* data, size_t size);

// Sets the simulated host's input for frame `index` of the case: the keys of the default chord and of
// the chord the record holds now (`toggleKey1`, `toggleKey2`), the mouse, the pad and the camera.
// Returns the frame's time in milliseconds.
uint32_t ApplyFuzzFrame(const FuzzCase& c, int index, int32_t toggleKey1, int32_t toggleKey2);
