// Reading host bytes where the process may not have them: an executable the plug-in does not know
// can be smaller than the host or leave pages without access; and telling memory that can be written.
// Nothing here changes a page's protection.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vt {

// True when every page of [address, address + count) is committed with a protection that allows
// reading (read-only, read-write, write-copy or one of their execute forms), and none is a guard
// page. False for address 0 and for an empty or wrapping range.
[[nodiscard]] bool Readable(uint32_t address, size_t count);

// Copies the bytes when they are Readable; false, with nothing copied, when they are not.
[[nodiscard]] bool ReadIfReadable(uint32_t address, void* bytes, size_t count);

// True when every page of [address, address + count) is committed with a protection that allows
// writing (read-write, write-copy or their execute forms), and none is a guard page; false as
// Readable is.
[[nodiscard]] bool Writable(uint32_t address, size_t count);

// True when the page holding `address` is committed with a protection that allows executing it
// (one of the execute forms), and is no guard page: code can run there.
[[nodiscard]] bool Executable(uint32_t address);

} // namespace vt
