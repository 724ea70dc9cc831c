#include "kit/patch.h"

#include <algorithm>
#include <cstring>

#include "kit/host_call.h"
#include "platform/winapi.h"

namespace vt {

namespace {

constexpr uint32_t kPageSize = 0x1000;

// A page of the runs being written, and the protection it had.
struct LiftedPage {
    uint32_t page;
    DWORD old;
    bool lifted;
};

// The most runs one WriteRuns takes: first-person mode's places are the largest batch.
constexpr int kMostRuns = 32;

} // namespace

namespace {

// Lifts the stretch [first, end) in one change when it lies in one region of one protection (an
// executable's code section is one), giving that protection in `old`. A change costs the system
// about the same for one page as for a whole section (under Wine some 5 us to lift and put back, so
// first-person mode's thirteen pages would cost 70 us one by one); the stretch between the pages is
// writable only while the runs are written. False, with nothing changed, for a stretch of regions of
// different protections or a guard page among them: the pages are then lifted one by one.
bool LiftStretch(uint32_t first, uint32_t end, DWORD& old) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(AsPointer(first), &info, sizeof info) != sizeof info) return false;
    const uint64_t regionEnd =
        uint64_t{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(info.BaseAddress))} + info.RegionSize;
    if (info.State != MEM_COMMIT || (info.Protect & PAGE_GUARD) != 0 || regionEnd < end) return false;
    return VirtualProtect(AsPointer(first), end - first, PAGE_EXECUTE_READWRITE, &old) != 0;
}

} // namespace

// A protection that cannot be put back leaves the bytes written and writable, which the host's code
// does not notice, so the write has been done all the same.
Status WriteRuns(CodeRun* runs, int count) {
    if (count > kMostRuns)
        return FirstFailure(WriteRuns(runs, kMostRuns), WriteRuns(runs + kMostRuns, count - kMostRuns));
    LiftedPage pages[2 * kMostRuns];
    int pageCount = 0;
    for (int i = 0; i < count; ++i) {
        const CodeRun& r = runs[i];
        if (r.at == 0 || r.count == 0) continue;
        const uint32_t last = (r.at + r.count - 1) & ~(kPageSize - 1);
        for (uint32_t p = r.at & ~(kPageSize - 1); p <= last; p += kPageSize)
            if (std::none_of(pages, pages + pageCount, [p](const LiftedPage& l) { return l.page == p; }))
                pages[pageCount++] = {p, 0, false};
    }
    uint32_t first = UINT32_MAX, end = 0;
    for (int i = 0; i < pageCount; ++i) {
        first = std::min(first, pages[i].page);
        end = std::max(end, pages[i].page + kPageSize);
    }
    DWORD stretchOld = 0;
    const bool stretch = pageCount > 1 && LiftStretch(first, end, stretchOld);
    for (int i = 0; i < pageCount; ++i)
        pages[i].lifted = stretch || VirtualProtect(AsPointer(pages[i].page), kPageSize,
                                                    PAGE_EXECUTE_READWRITE, &pages[i].old) != 0;
    auto lifted = [&](uint32_t p) {
        for (int i = 0; i < pageCount; ++i)
            if (pages[i].page == p) return pages[i].lifted;
        return false;
    };
    Status result = Status::Ok;
    for (int i = 0; i < count; ++i) {
        CodeRun& r = runs[i];
        r.result = Status::Ok;
        if (r.at == 0 || r.count == 0) continue;
        if (!lifted(r.at & ~(kPageSize - 1)) || !lifted((r.at + r.count - 1) & ~(kPageSize - 1))) {
            r.result = Status::NotWritable;
            result = FirstFailure(result, r.result);
            continue;
        }
        std::memcpy(AsPointer(r.at), r.bytes, r.count);
        FlushInstructionCache(kCurrentProcess, AsPointer(r.at), r.count);
    }
    DWORD ignored = 0;
    if (stretch) {
        VirtualProtect(AsPointer(first), end - first, stretchOld, &ignored);
        return result;
    }
    for (int i = 0; i < pageCount; ++i)
        if (pages[i].lifted) VirtualProtect(AsPointer(pages[i].page), kPageSize, pages[i].old, &ignored);
    return result;
}

RelativeCode RelativeBytes(uint32_t site, uint8_t opcode, uint32_t target) {
    RelativeCode code{{opcode}};
    const uint32_t displacement = target - (site + kRelativeLength);
    std::memcpy(code.bytes + 1, &displacement, 4);
    return code;
}

uint32_t RelativeTarget(uint32_t site) {
    if (site == 0) return 0;
    return site + kRelativeLength + ReadHost<uint32_t>(site + 1);
}

} // namespace vt
