#include "sim/programs/crosscheck/normal_image.h"

#include <algorithm>
#include <cstring>

#include "sim/draw/render.h"
#include "sim/host/image.h"
#include "sim/host/os.h"
#include "sim/host/winapi.h"
#include "sim/world/animation.h"

namespace sim {

namespace {

constexpr uint32_t kPage = 0x1000;
constexpr uint32_t kLaidSize = kImageEnd - kLaidBegin;

// The laid image, taken after the last layer and before the plug-in is loaded.
bool g_recording = false;
std::vector<uint8_t> g_laid;

void SnapshotLaidImage() {
    if (g_recording) g_laid.assign(At<uint8_t>(kLaidBegin), At<uint8_t>(kImageEnd));
}
SIM_LAYER(1 << 30, SnapshotLaidImage);

// Offsets of the call and jump displacements into the plug-in and of the unaligned pointers (code
// operands) that start-up wrote.
bool g_branchesLearnt = false;
std::vector<uint32_t> g_branches;
std::vector<uint32_t> g_unalignedPointers;

} // namespace

Foreign ForeignMemory;

void Foreign::Refresh() {
    const uint32_t table = GroupTable();
    if (table == 0) return;
    for (uint32_t g = 0; g < GroupTableCount() && g < 256; ++g) {
        const uint32_t entries = GetU32(table + 8 * g);
        const uint32_t count = GetU32(table + 8 * g + 4);
        if (entries == 0 || (entries >= kImageBegin && entries < kImageEnd)) continue;
        const Block b{{entries - 8, entries + count * kTemplateSize}, static_cast<uint8_t>(g)};
        if (std::none_of(blocks_.begin(), blocks_.end(), [&](const Block& k) { return k.Same(b); }))
            blocks_.push_back(b);
    }
}

bool Foreign::Marker(uint32_t v, uint32_t& marker, bool withStack) const {
    if (plugin.Holds(v)) return Text("PLG>", marker);
    if (withStack && stack.Holds(v)) return Text("STK>", marker);
    for (const Block& b : blocks_)
        if (b.range.Holds(v)) {
            const uint32_t offset = v - b.range.begin;
            if (offset > 0xFFFF) continue;
            marker = 'H' | uint32_t{b.group} << 8 | offset << 16;
            return true;
        }
    if (AsTexture(reinterpret_cast<const void*>(static_cast<uintptr_t>(v))) != nullptr)
        return Text("TEX>", marker);
    return false;
}

bool Foreign::Text(const char (&text)[5], uint32_t& marker) {
    std::memcpy(&marker, text, 4);
    return true;
}

void StartImageRecord() {
    ForeignMemory.Forget();
    g_branchesLearnt = false;
    g_branches.clear();
    g_unalignedPointers.clear();
}

void KeepLaidImage(bool keep) {
    g_recording = keep;
}

NormalImage::NormalImage() : bytes_(g_laid), marked_(kLaidSize), copied_(kLaidSize / kPage) {}

void NormalImage::Take() {
    ForeignMemory.Refresh();
    const uint8_t* cur = At<uint8_t>(kLaidBegin);
    // Only pages that differ from the laid image are copied (and only those changed before are
    // put back): the image is 6 MB, a frame changes a few pages.
    changed_.clear();
    for (uint32_t n = 0; n < kLaidSize / kPage; ++n) {
        const uint32_t page = n * kPage;
        const bool differs = std::memcmp(cur + page, g_laid.data() + page, kPage) != 0;
        if (differs) {
            std::memcpy(bytes_.data() + page, cur + page, kPage);
            changed_.push_back(page);
        } else if (copied_[n]) {
            std::memcpy(bytes_.data() + page, g_laid.data() + page, kPage);
        }
        copied_[n] = differs;
    }
    // Displacements first: the opcode byte before one must not start a pointer-sized window.
    // The plug-in writes its calls and jumps into host code at start-up only, so the places of
    // displacements are taken then, from the first image taken, and only those are looked at
    // later: anywhere else, data bytes that follow an E8 or E9 byte (a float, say) could look
    // like one.
    learning_ = !g_branchesLearnt;
    g_branchesLearnt = true;
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 1 && !learning_) {
            for (uint32_t i : g_branches)
                Mark(cur, i, true);
            continue;
        }
        if (pass == 2 && !learning_)
            for (uint32_t i : g_unalignedPointers)
                Mark(cur, i, false);
        for (uint32_t page : changed_) {
            const uint32_t from = page >= 3 ? page - 3 : 0;
            const uint32_t to = page + kPage < kLaidSize - 3 ? page + kPage : kLaidSize - 3;
            if (pass == 0) {
                std::fill(marked_.begin() + from, marked_.begin() + to + 3, uint8_t{0});
                continue;
            }
            // After start-up, pointers are looked for at aligned places only: host objects keep
            // them aligned, and an unaligned window over two floats could look like one.
            const uint32_t step = pass == 2 && !learning_ ? 4 : 1;
            for (uint32_t i = (from + step - 1) / step * step; i < to; i += step)
                i = Mark(cur, i, pass == 1) / step * step;
        }
    }
}

bool NormalImage::Copied(uint32_t page) const {
    return copied_[page / kPage] != 0;
}

// Marks the reference starting at offset i if there is one that touches a changed byte and no
// reference marked before: a call or jump displacement (`branches`) or a pointer. Returns the
// last offset it covered.
uint32_t NormalImage::Mark(const uint8_t* cur, uint32_t i, bool branches) {
    if (std::memcmp(cur + i, g_laid.data() + i, 4) == 0) return i;
    if (marked_[i] || marked_[i + 1] || marked_[i + 2] || marked_[i + 3]) return i;
    uint32_t v;
    std::memcpy(&v, cur + i, 4);
    uint32_t marker = 0;
    if (branches) {
        const bool afterBranch = i > 0 && (cur[i - 1] == 0xE8 || cur[i - 1] == 0xE9);
        if (!afterBranch || !ForeignMemory.plugin.Holds(kLaidBegin + i + 4 + v)) return i;
        std::memcpy(&marker, "plg>", 4);
        if (learning_) g_branches.push_back(i);
    } else if (!ForeignMemory.Marker(v, marker, false)) {
        return i;
    } else if (learning_ && i % 4 != 0) {
        g_unalignedPointers.push_back(i);
    }
    std::memcpy(bytes_.data() + i, &marker, 4);
    std::fill(marked_.begin() + i, marked_.begin() + i + 4, uint8_t{1});
    copied_[i / kPage] = copied_[(i + 3) / kPage] = 1; // a window may reach into an unchanged page
    return i + 3;
}

// Pages neither image holds apart from the laid image are equal and skipped.
void WriteChanges(FILE* out, const NormalImage& beforeImage, const NormalImage& nowImage) {
    const uint8_t* before = beforeImage.Bytes();
    const uint8_t* now = nowImage.Bytes();
    for (uint32_t page = 0; page < kLaidSize; page += kPage) {
        if (!beforeImage.Copied(page) && !nowImage.Copied(page)) continue;
        if (std::memcmp(before + page, now + page, kPage) == 0) continue;
        const uint32_t end = page + kPage;
        uint32_t i = page;
        while (i < end) {
            if (before[i] == now[i]) {
                ++i;
                continue;
            }
            uint32_t last = i;
            for (uint32_t j = i; j < end && j < last + 8; ++j)
                if (before[j] != now[j]) last = j;
            std::fprintf(out, "  %06X:", kLaidBegin + i);
            for (uint32_t j = i; j <= last; ++j)
                std::fprintf(out, " %02X", now[j]);
            std::fputc('\n', out);
            i = last + 1;
        }
    }
}

void WriteProtections(FILE* out) {
    std::fprintf(out, "page protections:");
    uint32_t runBegin = kLaidBegin;
    uint32_t runProtection = PageProtection(kLaidBegin);
    for (uint32_t page = kLaidBegin + kPage;; page += kPage) {
        const uint32_t p = page < kImageEnd ? PageProtection(page) : 0;
        if (page < kImageEnd && p == runProtection) continue;
        std::fprintf(out, " %06X-%06X:%02X", runBegin, page, runProtection);
        if (page >= kImageEnd) break;
        runBegin = page;
        runProtection = p;
    }
    std::fputc('\n', out);
}

} // namespace sim
