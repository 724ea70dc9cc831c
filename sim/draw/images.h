// The host's image, raster and texture routines: BMP pictures read from a file or, while the image
// reader's stream-kind byte reads 3, from a memory block; masks; rasters; textures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct ImageLog {
    std::vector<uint8_t> streamKinds; // the stream-kind byte as each read found it
    int imagesRead;                   // reads that gave an image
    int imagesDestroyed;
    int texturesMade;
    std::vector<std::string> calls; // every call, by name, in order
};
extern ImageLog Images;

// Called at the start of every read, for a test that looks at the plug-in's state in mid-load.
extern void (*ImageReadObserver)();

// Host images that were read and not destroyed yet.
int LiveImages();

// The immediate byte in the image reader's code that says what kind of stream it opens: 2 (a file,
// the reader's argument is a path) as the host has it, 3 (memory: the argument points to a data
// pointer and a length).
uint32_t StreamKindAddress();

} // namespace sim
