// Writing into host code: the primitive under the records of places (kit/place.h), which are the only
// way the plug-in writes into the game's code.
//
// Every write lifts the page protection of the bytes it touches to execute-read-write, puts the old
// protection back afterwards, flushes the processor's instruction cache over the bytes written, and
// says whether it wrote: where the protection cannot be lifted nothing is written (NotWritable).
// Several runs of bytes written together (WriteRuns) lift each page's protection once, and all of
// them in one change where they lie in one region of one protection. Addresses are
// final process addresses (already translated); an address of 0 is never touched, and writing there
// is Ok (an edition without the address has nothing to change). Reading needs no protection change:
// see HostField and ReadHost (kit/host_call.h).
//
// Threads: code is written only while the plug-in loads and on the game's frame thread, at moments
// when none of the code being written runs, so the writes take no lock and need not be atomic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/status.h"

namespace vt {

// One run of bytes to write at `at`; WriteRuns says for each whether it was written.
struct CodeRun {
    uint32_t at;
    const uint8_t* bytes;
    uint32_t count;
    Status result;
};

// Writes every run: the pages they touch made writable once each (the stretch from the first to the
// last in one change, where it is one region of one protection, as a code section is), the runs
// written, each page's protection put back, the instruction cache flushed over each run written. A
// run on a page whose protection cannot be lifted is not written (its result NotWritable). The first
// failure, or Ok.
Status WriteRuns(CodeRun* runs, int count);

// The 5-byte relative call and jump: the opcode, then the 32-bit displacement from the next
// instruction.
constexpr uint8_t kCallOpcode = 0xE8;
constexpr uint8_t kJumpOpcode = 0xE9;
constexpr uint32_t kRelativeLength = 5;

// The five bytes of a relative call or jump (`opcode`) at `site` to `target`, as they are written.
struct RelativeCode {
    uint8_t bytes[kRelativeLength];
};
[[nodiscard]] RelativeCode RelativeBytes(uint32_t site, uint8_t opcode, uint32_t target);

// The absolute target of the 5-byte relative call or jump at `site`; 0 for site 0.
[[nodiscard]] uint32_t RelativeTarget(uint32_t site);

// Address of a plug-in routine or object as a 32-bit host value.
template <typename T> [[nodiscard]] uint32_t AddressOf(T* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

} // namespace vt
