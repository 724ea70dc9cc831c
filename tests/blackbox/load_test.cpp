// Loading the plug-in into a simulated host, as the host's loader does.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "allocated_code.h"
#include "kit/host_call.h"
#include "scratch_dir.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/os.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/host/winapi.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/field_of_view.h"
#include "tests/settings_file_bytes.h"

namespace {

std::vector<uint8_t> Image() {
    const uint8_t* p = sim::At<uint8_t>(sim::kImageBegin);
    return std::vector<uint8_t>(p, p + (sim::kImageEnd - sim::kImageBegin));
}

// One byte of the host that recognition depends on, per edition.
struct Corruption {
    const char* what;
    sim::Ed address;
};

const Corruption kCorruptions[] = {
    {"a revert byte of a patched jump", {0x46E715 + 2, 0x46E6F5 + 2}},
    {"the last revert byte of a six-byte entry", {0x50F0F3 + 5, 0x50F2E3 + 5}},
    {"the camera skip bytes", sim::Same(0x459A6B + 4)},
    {"the camera event's call", {0x46D5FF, 0x46D5DF}},
    {"a field-of-view call", {0x48C50B, 0x48C60B}},
    {"the last animation call", {0x4E607A, 0x4E612A}},
};

class UnknownHost : public ::testing::TestWithParam<std::tuple<int, Corruption>> {};

TEST_P(UnknownHost, StartUpWritesNothing) {
    const auto [edition, corruption] = GetParam();
    sim::LayHostImage(edition);
    // Changing a single byte makes the host an edition the plug-in does not know.
    sim::PutU8(corruption.address(), static_cast<uint8_t>(sim::GetU8(corruption.address()) ^ 0x5A));
    const std::vector<uint8_t> before = Image();
    void* plugin = sim::LoadPlugin(sim::DefaultPluginPath());
    ASSERT_NE(plugin, nullptr) << sim::LoaderError();
    const std::vector<uint8_t> after = Image();
    sim::UnloadPlugin(plugin);
    ASSERT_FALSE(sim::PluginStillLoaded(sim::DefaultPluginPath()));
    EXPECT_TRUE(before == after) << corruption.what;
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, UnknownHost,
                         ::testing::Combine(::testing::Values(sim::kEdition10, sim::kEdition11),
                                            ::testing::ValuesIn(kCorruptions)));

// The mappings of the image range as the kernel has them: start, end and permissions of each.
std::string ImageMappings() {
    std::ifstream maps("/proc/self/maps");
    std::string line, out;
    while (std::getline(maps, line)) {
        unsigned long long begin = 0, end = 0;
        char perms[5] = {};
        if (std::sscanf(line.c_str(), "%llx-%llx %4s", &begin, &end, perms) != 3) continue;
        if (end <= sim::kImageBegin || begin >= sim::kImageEnd) continue;
        out += line.substr(0, line.find(' ', line.find(' ') + 1)) + "\n";
    }
    return out;
}

// An executable other than the host's: smaller than the host (its image ends at 0x47FFFF), or with
// its pages from 0x480000 on there but without access. Recognition must not fault on either.
constexpr uint32_t kOtherImageEnd = 0x480000;

struct OtherImage {
    const char* what;
    bool unmapped; // the pages are not there at all; otherwise they are there without access
};

const OtherImage kOtherImages[] = {{"ends at 0x47FFFF", true}, {"no access from 0x480000", false}};

class OtherExecutable : public ::testing::TestWithParam<std::tuple<int, OtherImage>> {
  protected:
    void* Rest() const { return sim::At<void>(kOtherImageEnd); }
    static constexpr size_t kRestSize = sim::kImageEnd - kOtherImageEnd;
    // The image range whole again, with the protections the simulator gives it.
    void Restore() {
        const auto [edition, image] = GetParam();
        if (image.unmapped) {
            ASSERT_EQ(mmap(Rest(), kRestSize, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0),
                      Rest());
        }
        sim::RestoreHostProtections();
    }
};

TEST_P(OtherExecutable, LoadingReturnsAndChangesNothing) {
    const auto [edition, image] = GetParam();
    ScratchDir dir;
    sim::WriteTestAnimationFile();
    sim::LayHostImage(edition);
    const std::vector<uint8_t> before = Image();
    ASSERT_EQ(image.unmapped ? munmap(Rest(), kRestSize) : mprotect(Rest(), kRestSize, PROT_NONE), 0);
    const std::string mappings = ImageMappings();
    const int protectCalls = sim::VirtualProtectCalls();

    void* plugin = sim::LoadPlugin(sim::DefaultPluginPath());
    ASSERT_NE(plugin, nullptr) << sim::LoaderError();
    EXPECT_EQ(ImageMappings(), mappings) << image.what;
    EXPECT_EQ(sim::VirtualProtectCalls(), protectCalls) << image.what;
    const uint8_t* p = sim::At<uint8_t>(sim::kImageBegin);
    EXPECT_TRUE(std::equal(p, p + (kOtherImageEnd - sim::kImageBegin), before.begin())) << image.what;
    Restore();
    if (!image.unmapped) {
        EXPECT_TRUE(Image() == before) << image.what;
    }

    // With the host's pages all there again the plug-in still takes no part: the zoom out and back
    // in that turns the mode on leaves the host's camera as the host left it.
    sim::LayHostImage(edition);
    vt::CallCdecl<void>(sim::Pieces.animSetup);
    const std::vector<uint8_t> laid = Image();
    for (float zoom : {4.0f, 1.0f, 2.0f}) {
        sim::CameraNext = {.zoom = zoom};
        sim::RunFrame(16);
    }
    EXPECT_EQ(sim::Anim.filesLoaded, 0) << image.what;
    const uint32_t skip = sim::map::kCameraSkipSite;
    EXPECT_EQ(sim::GetU8(skip), laid[skip - sim::kImageBegin]) << image.what;
    EXPECT_EQ(sim::VehicleZoomWord(), sim::kStartVehicleZoomWord) << image.what;
    sim::UnloadPlugin(plugin);
    ASSERT_FALSE(sim::PluginStillLoaded(sim::DefaultPluginPath()));
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, OtherExecutable,
                         ::testing::Combine(::testing::Values(sim::kEdition10, sim::kEdition11),
                                            ::testing::ValuesIn(kOtherImages)));

// A page of the host holding places that start-up or first-person mode writes, but which the process
// cannot read: the edition is not known, nothing is installed, nothing faults, and the mode never
// comes on, even while the page stays so.
struct UnreadablePage {
    const char* what;
    sim::Ed place;    // the first place on that page that is read, as the log names it
    bool hostReadsIt; // the simulated host's own frame reads the page (then it is given back first)
};
const UnreadablePage kUnreadablePages[] = {
    {"the character class table's entries", {0x5FA520, 0x5FA308}, true},
    {"a float constant's instruction", {0x46BE9B - 2, 0x46BE77 - 2}, false},
    {"the address operand's instruction", {0x50550F - 2, 0x5055EF - 2}, false},
    {"the image reader's stream byte", {0x5AFE70 + 21, 0x5B0130 + 21}, false},
};

class PageNotReadable : public ::testing::TestWithParam<std::tuple<int, UnreadablePage>> {};

TEST_P(PageNotReadable, MeansAnUnknownEditionAndNothingInstalled) {
    const auto [edition, page] = GetParam();
    ScratchDir dir;
    sim::WriteTestAnimationFile();
    sim::LayHostImage(edition);
    const std::vector<uint8_t> before = Image();
    void* const at = sim::At<void>(page.place() & ~0xFFFu);
    ASSERT_EQ(mprotect(at, 0x1000, PROT_NONE), 0);
    void* plugin = sim::LoadPlugin(sim::DefaultPluginPath());
    ASSERT_NE(plugin, nullptr) << sim::LoaderError();
    sim::RestoreHostProtections();
    EXPECT_TRUE(Image() == before) << page.what;
    if (!page.hostReadsIt) {
        ASSERT_EQ(mprotect(at, 0x1000, PROT_NONE), 0);
    }
    for (float zoom : {4.0f, 1.0f, 2.0f}) {
        sim::CameraNext = {.zoom = zoom};
        sim::RunFrame(16);
        EXPECT_EQ(sim::GetU8(sim::map::kCameraSkipSite), before[sim::map::kCameraSkipSite - sim::kImageBegin])
            << page.what;
    }
    sim::RestoreHostProtections();

    std::ifstream in("Vantorel.log", std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const char* name = edition == sim::kEdition10 ? "1.0" : "1.1";
    char line[200];
    std::snprintf(line, sizeof line,
                  "  not %s: nothing can be read at 0x%08X, a place of %s that Vantorel changes\r\n", name,
                  page.place(), name);
    EXPECT_NE(log.find("game edition not recognised"), std::string::npos) << log;
    EXPECT_NE(log.find(line), std::string::npos) << log;
    sim::UnloadPlugin(plugin);
    ASSERT_FALSE(sim::PluginStillLoaded(sim::DefaultPluginPath()));
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, PageNotReadable,
                         ::testing::Combine(::testing::Values(sim::kEdition10, sim::kEdition11),
                                            ::testing::ValuesIn(kUnreadablePages)));

// Start-up that cannot write a place of the host says so in the log, naming the step and the place,
// and installs nothing after it. Here the entry of the host's projection routine (the fifth step) sits
// on a page whose protection cannot be changed: the camera event, the character step's table entry and
// the four entity test sites before it are changed, no byte of the host else.
TEST(Loading, StartUpStopsAtAPlaceItCannotWriteAndSaysSo) {
    ScratchDir dir;
    sim::WriteTestAnimationFile();
    sim::LayHostImage(sim::kEdition10);
    const std::vector<uint8_t> before = Image();
    sim::RefuseProtection(sim::map::kProjectPoint());
    void* plugin = sim::LoadPlugin(sim::DefaultPluginPath());
    ASSERT_NE(plugin, nullptr) << sim::LoaderError();
    const std::vector<uint8_t> after = Image();
    sim::UnloadPlugin(plugin);

    std::vector<uint32_t> changes = {sim::map::kCameraProcessSite() + 1, sim::map::kCharacterProcessEntry()};
    for (const sim::Ed& site : sim::map::kEntityTestSites)
        changes.push_back(site() + 1);
    for (uint32_t at = sim::kImageBegin; at < sim::kImageEnd; ++at) {
        const size_t i = at - sim::kImageBegin;
        if (before[i] == after[i]) continue;
        EXPECT_TRUE(
            std::any_of(changes.begin(), changes.end(), [&](uint32_t c) { return c <= at && at < c + 4; }))
            << std::hex << "0x" << at << " changed";
    }
    for (uint32_t c : changes) {
        const size_t i = c - sim::kImageBegin;
        EXPECT_FALSE(std::equal(before.begin() + i, before.begin() + i + 4, after.begin() + i))
            << std::hex << "0x" << c << " not changed";
    }

    std::ifstream log("Vantorel.log", std::ios::binary);
    std::string line, last;
    while (std::getline(log, line))
        last = line;
    EXPECT_EQ(
        last,
        "installing stopped at the world-to-screen projection: at 0x0051C3A0 the game's memory could not "
        "be made writable; nothing after it was installed, so first-person mode may not work\r");
}

// Every kind of place start-up writes, on a page whose protection cannot be changed: start-up stops
// there and names the step and the place; nothing is written into that page, nothing of a later step
// anywhere (the field-of-view sites keep the game's calls), and the room for the first-person
// animations is made all or not at all. Where a place of an earlier step lies on the same page,
// another plug-in's jump holds it, so that the page is first written at the place of the row.
struct RefusedPage {
    const char* what;
    sim::Ed refused;      // the place on the page that cannot be made writable
    const char* step;     // the step start-up stops at, as the log names it
    sim::Ed heldFirst[6]; // places of earlier steps on that page, another plug-in's; 0-ended
};
const RefusedPage kRefusedPages[] = {
    {"an event's call site", sim::map::kCameraProcessSite, "the camera handler", {}},
    {"a table entry", sim::map::kCharacterProcessEntry, "the neck pose handler", {}},
    {"a redirected call site", sim::map::kEntityTestSites[0], "the entity test", {}},
    {"the room for the first-person animations",
     sim::Same(0x403903),
     "the first-person animations' room",
     {}},
    {"a weapon-code jump site",
     {0x4E6C20, 0x4E6CD0},
     "the weapon code jumps",
     {{0x4E68EF, 0x4E699F},
      {0x4E6CF3, 0x4E6DA3},
      {0x4E6746, 0x4E67F6},
      {0x4E6FDC, 0x4E64B5},
      {0x4E6405, 0x4E612A},
      {0x4E607A, 0}}},
};

TEST(Loading, StartUpStopsAtEveryKindOfPlaceItCannotWrite) {
    for (const RefusedPage& c : kRefusedPages)
        for (int edition : {sim::kEdition10, sim::kEdition11}) {
            SCOPED_TRACE(std::string(c.what) + (edition == sim::kEdition10 ? ", 1.0" : ", 1.1"));
            ScratchDir dir;
            sim::WriteTestAnimationFile();
            sim::LayHostImage(edition);
            for (const sim::Ed& held : c.heldFirst) {
                if (held() == 0) continue;
                sim::PutU8(held(), 0xE9);
                sim::PutU32(held() + 1, AllocatedCode() - (held() + 5));
            }
            const uint32_t page = c.refused() & ~0xFFFu;
            const std::vector<uint8_t> pageBefore(sim::At<uint8_t>(page), sim::At<uint8_t>(page + 0x1000));
            const uint32_t fovSite = sim::map::kFovSites[0]();
            const uint32_t fovCall = sim::GetU32(fovSite + 1);
            const uint32_t storeReference = sim::GetU32(0x4011A3);
            sim::RefuseProtection(c.refused());
            void* plugin = sim::LoadPlugin(sim::DefaultPluginPath());
            ASSERT_NE(plugin, nullptr) << sim::LoaderError();
            EXPECT_EQ(std::memcmp(sim::At<uint8_t>(page), pageBefore.data(), pageBefore.size()), 0)
                << "nothing written into the page";
            EXPECT_EQ(sim::GetU32(fovSite + 1), fovCall) << "nothing of a later step";
            EXPECT_EQ(sim::GetU8(0x403903) == 25, sim::GetU32(0x4011A3) == storeReference)
                << "the room made all or not at all";
            std::ifstream log("Vantorel.log", std::ios::binary);
            std::string line, last;
            while (std::getline(log, line))
                last = line;
            char expected[240];
            std::snprintf(
                expected, sizeof expected,
                "installing stopped at %s: at 0x%08X the game's memory could not be made writable; nothing "
                "after it was installed, so first-person mode may not work\r",
                c.step, c.refused());
            EXPECT_EQ(last, expected);
            sim::DestroyGroupTable();
            sim::UnloadPlugin(plugin);
        }
}

// Each session loads the plug-in afresh: its log begins anew, the mode starts off (the zoom must go
// out to 4.0 again before 1.0 turns it on, although the last session left it on) and the settings
// file is read again (another program changed the field of view between the sessions).
TEST(Loading, FreshStateForEverySession) {
    ScratchDir dir;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const float fov = 80.0f + static_cast<float>(round);
        settings_bytes::Bytes file = settings_bytes::Defaults();
        settings_bytes::PutF32(file, 8, fov);
        settings_bytes::WriteFile("Vantorel.cfg", file);
        sim::Session session(sim::kEdition10);
        ASSERT_TRUE(session.Loaded()) << session.Error();
        std::ifstream in("Vantorel.log", std::ios::binary);
        int starts = 0;
        for (std::string line; std::getline(in, line);)
            starts += line.rfind("started ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(starts, 1) << "the log of this session only";
        const uint32_t skip = sim::map::kCameraSkipSite;
        for (float zoom : {1.0f, 4.0f}) {
            sim::CameraNext = {.zoom = zoom};
            sim::RunFrame(16);
            EXPECT_NE(sim::GetU8(skip), 0xE9) << "off at zoom " << zoom;
        }
        sim::CameraNext = {.zoom = 1.0f};
        sim::RunFrame(16);
        ASSERT_EQ(sim::GetU8(skip), 0xE9) << "on";
        vt::CallCdecl<float>(sim::Pieces.fov[0], 70.0f);
        EXPECT_EQ(sim::FovRoutineSeen().lastReceived, fov) << "the field of view of this session's file";
    }
}

} // namespace
