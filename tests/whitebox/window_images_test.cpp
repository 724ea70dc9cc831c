// The window's stored pictures and how they become host textures through the host's own reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kit/host_call.h"
#include "settings/window.h"
#include "settings/window_images.h"
#include "settings/window_pictures.h"
#include "sim/draw/images.h"
#include "sim/draw/render.h"
#include "sim/host/image.h"
#include "sim/host/winapi.h"

namespace {

// Reads four bytes as a little-endian number at any alignment: 36 00 0C 00 gives 0xC0036, which is
// 786486. The top byte is widened to unsigned before its shift, because a value of 0x80 or more
// shifted by 24 would reach the sign bit of an int.
uint32_t U32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

struct Header {
    const char* name;
    int width, height, bits;
    uint32_t fileSize, offset, imageSize, pixelsPerMetre, used, important;
    int fourth; // the palette entries' fourth byte, -1 without a palette
};

// Compared with the stored bytes field by field, so a changed picture needs its row changed too.
// An offset of 1078 is 54 bytes of headers plus 256 palette entries of 4 bytes; 54 means no
// palette. The image size may be 0 in an uncompressed bitmap, and both forms occur here.
const Header kHeaders[] = {
    {"badge.bmp", 512, 512, 24, 786486, 54, 786432, 3780, 0, 0, -1},
    {"badge_mask.bmp", 512, 512, 24, 786486, 54, 0, 3780, 0, 0, -1},
    {"font_a.bmp", 1024, 1024, 8, 1049654, 1078, 1048576, 0, 256, 0, 0},
    {"font_b.bmp", 512, 512, 8, 263222, 1078, 262144, 0, 256, 0, 0},
    {"box.bmp", 64, 64, 8, 5174, 1078, 0, 3779, 256, 256, 255},
    {"box_mask.bmp", 64, 64, 8, 5174, 1078, 0, 3779, 256, 256, 255},
    {"tick.bmp", 64, 64, 8, 5174, 1078, 0, 3779, 256, 256, 255},
    {"tick_mask.bmp", 64, 64, 8, 5174, 1078, 0, 3779, 256, 256, 255},
    {"knob.bmp", 32, 32, 8, 2102, 1078, 0, 3779, 256, 256, 255},
    {"knob_highlight.bmp", 32, 32, 8, 2102, 1078, 0, 3779, 256, 256, 255},
    {"knob_mask.bmp", 32, 32, 8, 2102, 1078, 0, 3779, 256, 256, 255},
    {"track.bmp", 512, 32, 8, 17462, 1078, 0, 3779, 256, 256, 255},
    {"track_mask.bmp", 512, 32, 8, 17462, 1078, 0, 3779, 256, 256, 255},
    {"cursor.bmp", 32, 32, 24, 3126, 54, 0, 3780, 0, 0, -1},
    {"cursor_mask.bmp", 32, 32, 24, 3126, 54, 3072, 3780, 0, 0, -1},
};

// Looks a picture up by its exact file name; an unknown name gives null.
const vt::StoredPicture* Stored(const std::string& name) {
    for (const vt::StoredPicture& p : vt::kStoredPictures)
        if (name == p.name) return &p;
    return nullptr;
}

// Cuts this source's own path at the last "/tests/whitebox/" to get the project's root. It needs a
// compile path with forward slashes and a folder before tests; with no match the whole path is
// returned and the assets are not found under it.
std::string SourceDir() {
    std::string f = __FILE__;
    return f.substr(0, f.rfind("/tests/whitebox/"));
}

TEST(StoredPictures, EveryHeaderHoldsTheStoredValuesAndTheBytesAreTheCommittedFiles) {
    // With equal counts and each of the table's distinct names found below, no picture can be
    // stored without a row here.
    ASSERT_EQ(std::size(vt::kStoredPictures), std::size(kHeaders));
    for (const Header& h : kHeaders) {
        SCOPED_TRACE(h.name);
        const vt::StoredPicture* s = Stored(h.name);
        ASSERT_NE(s, nullptr);
        const uint8_t* p = s->begin;
        EXPECT_EQ(s->Size(), h.fileSize);
        EXPECT_EQ(p[0], 'B');
        EXPECT_EQ(p[1], 'M');
        EXPECT_EQ(U32(p + 2), h.fileSize);
        EXPECT_EQ(U32(p + 6), 0u); // both reserved fields
        EXPECT_EQ(U32(p + 10), h.offset);
        EXPECT_EQ(U32(p + 14), 40u);
        EXPECT_EQ(static_cast<int32_t>(U32(p + 18)), h.width);
        EXPECT_EQ(static_cast<int32_t>(U32(p + 22)), h.height); // positive: bottom row first
        EXPECT_EQ(U16(p + 26), 1);
        EXPECT_EQ(U16(p + 28), h.bits);
        EXPECT_EQ(U32(p + 30), 0u);
        EXPECT_EQ(U32(p + 34), h.imageSize);
        EXPECT_EQ(U32(p + 38), h.pixelsPerMetre);
        EXPECT_EQ(U32(p + 42), h.pixelsPerMetre);
        EXPECT_EQ(U32(p + 46), h.used);
        EXPECT_EQ(U32(p + 50), h.important);
        // Holds only because each row is already a multiple of four bytes, so the format adds no
        // padding. For box.bmp: 1078 + 64 * 64 * 8 / 8 = 5174.
        EXPECT_EQ(h.offset + static_cast<uint32_t>(h.width * h.height * h.bits / 8), h.fileSize);
        // The palette starts after the 14-byte and 40-byte headers. The last fourth byte is at 54
        // + 4 * 255 + 3 = 1077, just before the pixels. A picture without a palette has -1 and
        // skips the loop.
        for (int i = 0; h.fourth >= 0 && i < 256; ++i)
            ASSERT_EQ(p[54 + 4 * i + 3], h.fourth) << "palette entry " << i;

        std::FILE* f = std::fopen((SourceDir() + "/assets/" + h.name).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // One byte more than expected, so that a file which has grown reads as fileSize + 1 bytes
        // and fails the length check instead of matching on its first part.
        std::vector<uint8_t> file(h.fileSize + 1);
        const size_t n = std::fread(file.data(), 1, file.size(), f);
        std::fclose(f);
        EXPECT_EQ(n, h.fileSize);
        EXPECT_EQ(std::memcmp(file.data(), p, h.fileSize), 0);
    }
}

// The lit pixels of cell k of an 8-bit atlas (16 cells a row, a sixteenth wide, 5/64 high).
struct Box {
    // Starts inside out, so the first lit pixel sets all four edges through min and max. An
    // untouched box keeps right at -1, which is what Empty tests.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    [[nodiscard]] bool Empty() const { return right < 0; }
};
// Edges are relative to the cell, with y growing downwards, so glyphs from different cells compare
// directly. Cells are 32 by 40 pixels in a 512 atlas and 64 by 80 in a 1024 one. Twelve whole rows
// fit, so k must stay within 0 to 191.
Box LitBox(const vt::StoredPicture& atlas, int k) {
    const uint8_t* p = atlas.begin;
    const int w = static_cast<int>(U32(p + 18)), h = static_cast<int>(U32(p + 22));
    const int cw = w / 16, ch = h * 5 / 64;
    Box b;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            // In the 512 atlas 'A' is cell 65 - 32 = 33, column 1 of row 2, so its top left pixel
            // is at 32, 80.
            const int ax = (k % 16) * cw + x, ay = (k / 16) * ch + y;
            // The file stores its bottom row first, so the row counted from the top is turned
            // round with h - 1 - ay. Palette index 0 counts as unlit.
            if (p[U32(p + 10) + static_cast<size_t>(h - 1 - ay) * w + ax] == 0) continue;
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        }
    return b;
}

TEST(StoredPictures, BothAtlasesPutGlyphKAtItsCell) {
    for (const char* name : {"font_a.bmp", "font_b.bmp"}) {
        SCOPED_TRACE(name);
        const vt::StoredPicture& atlas = *Stored(name);
        auto box = [&](char c) { return LitBox(atlas, c - 32); };
        EXPECT_TRUE(box(' ').Empty());
        // Checked first because an empty box, with top at 1 << 20 and bottom at -1, would pass
        // some of the comparisons below: a missing '.' would seem low in its cell and a missing
        // apostrophe high.
        for (char c : std::string("AgW~0:.i_'|-"))
            ASSERT_FALSE(box(c).Empty()) << c;
        // Shapes that tell neighbouring cells apart: a shift by one cell would break them.
        const int base = box('A').bottom;
        // Both letters stand on the baseline; one pixel of difference is allowed for how they were
        // drawn.
        EXPECT_NEAR(box('H').bottom, base, 1);
        EXPECT_GT(box('g').bottom, base + 3);                                            // descender
        EXPECT_GT(box('.').top, box('x').top);                                           // low in its cell
        EXPECT_LT(box('\'').bottom, box('x').top + 4);                                   // high in its cell
        EXPECT_GT(box('_').top, base - 2);                                               // below the baseline
        EXPECT_LT(box('-').bottom - box('-').top, (box('|').bottom - box('|').top) / 4); // flat beside tall
        EXPECT_LT(box('i').right - box('i').left, (box('W').right - box('W').left) / 2);
    }
}

// Each test starts from a fresh host image and a cleared window state. The release in TearDown
// also runs where no images were created, or where the test has released them already, so it has
// to accept null fields.
class Images : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::LayHostImage(sim::kEdition10);
        vt::SettingsWindowState = {};
    }
    void TearDown() override {
        vt::ReleaseWindowImages();
        // The observer is global; left set, it would go on recording reads made by later tests.
        sim::ImageReadObserver = nullptr;
    }
};

// Listed in the order the images are created. RecordPublished stops at the first null field, so
// its counts are right only while this order matches.
vt::HostSprite* vt::SettingsWindowStateBlock::*const kFields[] = {
    &vt::SettingsWindowStateBlock::badgeImage,         &vt::SettingsWindowStateBlock::fontAtlasA,
    &vt::SettingsWindowStateBlock::fontAtlasB,         &vt::SettingsWindowStateBlock::boxImage,
    &vt::SettingsWindowStateBlock::tickImage,          &vt::SettingsWindowStateBlock::knobImage,
    &vt::SettingsWindowStateBlock::knobHighlightImage, &vt::SettingsWindowStateBlock::trackImage,
    &vt::SettingsWindowStateBlock::cursorImage,
};

// At every read, the holders published so far; the one being made has no texture yet.
std::vector<std::pair<int, bool>> g_published;
// Runs at each read by the host's reader. On the third read the badge is finished and atlas A has
// just been published, so it records 2 and true. The flag is overwritten on each turn and ends up
// describing the last holder counted.
void RecordPublished() {
    int n = 0;
    bool lastEmpty = false;
    for (auto f : kFields) {
        if (vt::SettingsWindowState.*f == nullptr) break;
        ++n;
        lastEmpty = (vt::SettingsWindowState.*f)->texture == nullptr;
    }
    g_published.push_back({n, lastEmpty});
}

TEST_F(Images, CreateMakesNineTexturesAndAZeroMouseCopyThroughTheHostsReader) {
    g_published.clear();
    sim::ImageReadObserver = RecordPublished;
    // Compared as a difference, since laying the host image may already have changed page
    // protection.
    const int protectCalls = sim::VirtualProtectCalls();
    vt::CreateWindowImages();

    ASSERT_NE(vt::SettingsWindowState.mouseCopy, nullptr);
    const uint8_t zero[16] = {};
    EXPECT_EQ(std::memcmp(vt::SettingsWindowState.mouseCopy, zero, 16), 0);
    for (auto f : kFields) {
        const vt::HostSprite* holder = vt::SettingsWindowState.*f;
        ASSERT_NE(holder, nullptr);
        EXPECT_NE(sim::AsTexture(holder->texture), nullptr);
    }
    // Two reads per image, the byte at 3 for each of them and back at 2 afterwards, through the
    // page-protected write.
    ASSERT_EQ(sim::Images.streamKinds.size(), 18u);
    for (uint8_t k : sim::Images.streamKinds)
        EXPECT_EQ(k, 3);
    EXPECT_EQ(sim::GetU8(sim::StreamKindAddress()), 2);
    EXPECT_GT(sim::VirtualProtectCalls(), protectCalls);
    EXPECT_EQ(sim::PageProtection(sim::StreamKindAddress()), 0x20u) << "the host's code, execute-read";
    EXPECT_EQ(sim::Images.imagesRead, 18);
    // Each picture and mask read as an image has been destroyed again; only the nine textures
    // remain.
    EXPECT_EQ(sim::LiveImages(), 0);
    EXPECT_EQ(sim::Images.texturesMade, 9);
    // Each image's holder is published, with no texture, before its pictures are read.
    ASSERT_EQ(g_published.size(), 18u);
    // Two reads share a holder: reads 0 and 1 expect a count of 1, reads 16 and 17 a count of 9.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(g_published[i], (std::pair{i / 2 + 1, true})) << "read " << i;

    // The calls for one picture and its mask. Both images are destroyed once the raster has its
    // pixels, before the texture is created from it.
    const std::vector<std::string> pair = {"read",          "read",          "make mask",        "apply mask",
                                           "raster format", "raster create", "raster set image", "destroy",
                                           "destroy",       "texture create"};
    EXPECT_EQ(std::vector<std::string>(sim::Images.calls.begin(), sim::Images.calls.begin() + 10), pair);

    vt::ReleaseWindowImages();
    EXPECT_EQ(vt::SettingsWindowState.mouseCopy, nullptr);
    for (auto f : kFields)
        EXPECT_EQ(vt::SettingsWindowState.*f, nullptr);
}

TEST_F(Images, OpacityComesFromTheMasks) {
    vt::CreateWindowImages();
    auto texture = [](vt::HostSprite* vt::SettingsWindowStateBlock::*f) {
        return sim::AsTexture((vt::SettingsWindowState.*f)->texture);
    };
    // Atlas A is its own mask: white glyphs on a fully transparent ground.
    const sim::Texture& a = *texture(&vt::SettingsWindowStateBlock::fontAtlasA);
    ASSERT_EQ(a.width, 1024);
    int opaque = 0;
    // Stops at the first wrong texel, as the atlas has over a million. Only full opacity is
    // counted, so partly transparent edges do not help reach the threshold.
    for (const sim::Rgba& t : a.texels) {
        ASSERT_EQ(t.a, t.r);
        opaque += t.a == 255;
    }
    EXPECT_GT(opaque, 1000);
    // This corner lies in cell 0, the space, which has no lit pixels.
    EXPECT_EQ(sim::TexelAt(a, 0, 0).a, 0);
    // The badge's corners are transparent, its frame opaque; the texture is the right way up.
    const sim::Texture& badge = *texture(&vt::SettingsWindowStateBlock::badgeImage);
    EXPECT_EQ(sim::TexelAt(badge, 0, 0).a, 0);
    EXPECT_EQ(sim::TexelAt(badge, 511, 511).a, 0);
    EXPECT_EQ(sim::TexelAt(badge, 25, 256).a, 255);
    EXPECT_GT(sim::TexelAt(badge, 25, 256).r, 150);
    // The cursor's tip is at the top left.
    const sim::Texture& cursor = *texture(&vt::SettingsWindowStateBlock::cursorImage);
    // Rows are stored bottom first, so a texture left in file order would have the tip at the
    // bottom left.
    EXPECT_EQ(sim::TexelAt(cursor, 3, 6).a, 255);
    EXPECT_EQ(sim::TexelAt(cursor, 28, 28).a, 0);
    // The two knobs share one mask; the highlighted one is a stronger pink.
    const sim::Texture& knob = *texture(&vt::SettingsWindowStateBlock::knobImage);
    const sim::Texture& lit = *texture(&vt::SettingsWindowStateBlock::knobHighlightImage);
    for (size_t i = 0; i < knob.texels.size(); ++i)
        ASSERT_EQ(knob.texels[i].a, lit.texels[i].a);
    EXPECT_LT(sim::TexelAt(lit, 16, 5).g, sim::TexelAt(knob, 16, 5).g);
}

TEST_F(Images, ReadBmpFromMemoryLeavesTheReaderAsItFoundIt) {
    // The stream carries a fixed length constant here, not the size of this picture; the test of
    // broken pictures below passes exact lengths.
    const vt::MemoryStream stream{vt_picture_tick, vt::kMemoryStreamLength};
    void* image = vt::ReadBmpFromMemory(&stream);
    EXPECT_NE(image, nullptr);
    EXPECT_EQ(sim::Images.streamKinds, std::vector<uint8_t>{3});
    EXPECT_EQ(sim::GetU8(sim::StreamKindAddress()), 2);
    // 0x6A is the opcode of a push with a one-byte operand. The stream kind is that operand, so
    // switching it must change just the byte after the opcode.
    EXPECT_EQ(sim::GetU8(sim::StreamKindAddress() - 1), 0x6A); // the push around it is untouched
    // The image belongs to the caller, and this test does not destroy it.
    EXPECT_EQ(sim::LiveImages(), 1);
}

// The simulated reader itself: a file by path while the byte is 2, nothing it cannot read.
TEST_F(Images, HostReaderReadsFilesByPathAndRefusesBrokenPictures) {
    // The reader's entry is 21 bytes before the operand that selects the stream kind. Calling it
    // directly leaves that byte at 2, so the argument is taken as a path.
    const uint32_t reader = sim::StreamKindAddress() - 21;
    const std::string path = SourceDir() + "/assets/cursor.bmp";
    EXPECT_NE(vt::CallCdecl<void*>(reader, path.c_str()), nullptr);
    EXPECT_EQ(vt::CallCdecl<void*>(reader, "no such file.bmp"), nullptr);
    // From memory, a length shorter than the headers ask for, or a header it does not know.
    std::vector<uint8_t> copy(vt_picture_knob, vt_picture_knob_end);
    // The headers ask for 1078 + 32 * 32 = 2102 bytes and the stream offers 2101.
    const vt::MemoryStream shortStream{copy.data(), static_cast<uint32_t>(copy.size() - 1)};
    EXPECT_EQ(vt::ReadBmpFromMemory(&shortStream), nullptr);
    // Offset 30 is the compression field. The length is the full one again, so only the header can
    // cause the refusal.
    copy[30] = 1; // run-length compressed
    const vt::MemoryStream compressed{copy.data(), static_cast<uint32_t>(copy.size())};
    EXPECT_EQ(vt::ReadBmpFromMemory(&compressed), nullptr);
    // Only the cursor read by path is alive; the three refused reads left no image behind.
    EXPECT_EQ(sim::LiveImages(), 1);
}

} // namespace
