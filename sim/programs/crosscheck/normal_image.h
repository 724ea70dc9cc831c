// The host image as the two builds of the cross-check can compare it. Addresses of memory outside
// the host image (the plug-in, the stack, what the plug-in and the simulator allocated) differ
// between the builds by nature: a NormalImage is the host image with every such reference written
// since the image was laid replaced by a marker, and WriteChanges writes what differs between two.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace sim {

struct Range {
    uint32_t begin, end;
    [[nodiscard]] bool Holds(uint32_t a) const { return a >= begin && a < end; }
};

// Memory outside the host image whose addresses the host gets to hold: the plug-in's module, the
// stack, the template arrays the plug-in allocated for the host's animation groups, the host
// textures the simulator keeps on its heap. Those addresses differ between the builds by nature
// (another loader, another C runtime), so the trace shows each as a marker: "PLG>", "STK>", "TEX>",
// and for a template array 'H', the group and the 16-bit offset into the array (its 8-byte header
// included). (References into the simulator program are not marked: under Windows the program sits
// right above the host range, so small host values would look like them; the simulator writes none
// into the image after laying it.)
class Foreign {
  public:
    Range plugin{};
    Range stack{};

    // Forgets the template arrays (a new session, a newly loaded plug-in).
    void Forget() { blocks_.clear(); }

    // Adds the template arrays of the host's group table as it is now (those seen before are kept:
    // the host may still hold their addresses after destroying its table).
    void Refresh();

    // The marker of `v` as a reference to foreign memory, false if it is none.
    // The stack is left out for the image (`withStack`): under Windows it lies right above the
    // program, where small host values would look like stack addresses.
    bool Marker(uint32_t v, uint32_t& marker, bool withStack = true) const;
    // `v` itself, or its marker.
    [[nodiscard]] uint32_t Normal(uint32_t v) const {
        uint32_t m;
        return Marker(v, m) ? m : v;
    }

  private:
    static bool Text(const char (&text)[5], uint32_t& marker);
    struct Block {
        Range range;
        uint8_t group;
        [[nodiscard]] bool Same(const Block& o) const {
            return range.begin == o.range.begin && range.end == o.range.end && group == o.group;
        }
    };
    std::vector<Block> blocks_;
};
extern Foreign ForeignMemory;

// A new session: forgets the template arrays and the places of the displacements and pointers that
// the previous session's start-up wrote. While `keep` is set, the host image laid next is kept (after
// its last layer, before the plug-in is loaded) as the image every NormalImage starts from.
void StartImageRecord();
void KeepLaidImage(bool keep);

// The host image with every foreign reference written since it was laid replaced by its marker (a
// call or jump displacement into the plug-in by "plg>").
class NormalImage {
  public:
    NormalImage();

    void Take();
    [[nodiscard]] const uint8_t* Bytes() const { return bytes_.data(); }
    // True if the page at this offset may differ from the laid image.
    [[nodiscard]] bool Copied(uint32_t page) const;

  private:
    uint32_t Mark(const uint8_t* cur, uint32_t i, bool branches);

    bool learning_ = false;
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> marked_;
    std::vector<uint8_t> copied_; // per page: bytes_ holds something else than the laid image
    std::vector<uint32_t> changed_;
};

// Writes every run of bytes that differs between `before` and `now`, runs closer than 8 bytes joined.
void WriteChanges(FILE* out, const NormalImage& before, const NormalImage& now);

// Page protections of the laid range as runs of pages with the same protection constant; the
// plug-in must leave every page it patched as it found it.
void WriteProtections(FILE* out);

} // namespace sim
