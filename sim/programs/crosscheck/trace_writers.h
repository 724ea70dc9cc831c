// The lines of the cross-check's trace beside the image's changes (normal_image.h), and its
// screenshots: what the host's routines received, what the host was asked to draw, what its weapon
// code and its call sites outside the frame loop did, digests of files. Floats are written by their
// bits and foreign addresses by their markers, so that both builds write the same bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "sim/programs/crosscheck/normal_image.h"

namespace sim {

// A record of the simulator made of 32-bit words only (counts, ECX and stack arguments of host
// routine calls, the animation system's counters), as the words that changed since `last`.
template <typename Log> void WriteWordChanges(FILE* out, const char* label, Log& last, const Log& now) {
    static_assert(sizeof(Log) % 4 == 0 && std::has_unique_object_representations_v<Log>);
    uint32_t was[sizeof(Log) / 4], is[sizeof(Log) / 4];
    std::memcpy(was, &last, sizeof was);
    for (uint32_t& w : was)
        w = ForeignMemory.Normal(w);
    std::memcpy(is, &now, sizeof is);
    for (uint32_t& w : is)
        w = ForeignMemory.Normal(w);
    bool any = false;
    for (size_t i = 0; i < sizeof is / 4; ++i) {
        if (was[i] == is[i]) continue;
        std::fprintf(out, "%s%s [%zu]=%X", any ? "" : "  ", any ? "" : label, i, is[i]);
        any = true;
    }
    if (any) std::fputc('\n', out);
    last = now;
}

// What the host was asked to draw in this frame, each text as laid out, and a digest of the
// framebuffer.
void WriteDrawing(FILE* out);

// What the host sees through the call sites that are not part of the frame loop: the value each
// field-of-view site hands the host's routine, and each entity-test site's answer for both
// characters; and what the host's character methods saw while they ran.
void WriteSiteResults(FILE* out);

// What the host's weapon code saw and did for one character.
void WriteWeaponLog(FILE* out, const char* who, uint32_t character);

// The size and a digest of the file at `path`, and whether it is read-only.
void WriteFileDigest(FILE* out, const char* label, const char* path);

// The framebuffer as a picture: `name`.pam (RGBA, rows top first) to compare pixel by pixel, and the
// same as `name`.png to look at.
void WriteScreenshot(const char* name);

} // namespace sim
