// First-person mode as the host sees it: the plug-in loaded into a simulated host, driven by host
// frames, checked on host memory and host code.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "kit/host_call.h"
#include "scratch_dir.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/os.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/host/winapi.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/world/models.h"
#include "sim/world/skeleton.h"
#include "tests/mode_frames.h"

namespace {

constexpr uint32_t kSkipSite = 0x459A6B;

// The camera skip jump is written exactly while the mode is on.
bool ModeOn() {
    return sim::GetU8(kSkipSite) == 0xE9;
}

class Mode : public ::testing::TestWithParam<int> {
  protected:
    ScratchDir dir_;
    sim::Session session_{GetParam()};
    void SetUp() override { ASSERT_TRUE(session_.Loaded()) << session_.Error(); }

    void Frame(const sim::CameraWrites& writes = {}) {
        sim::CameraNext = writes;
        sim::RunFrame(16);
    }
    // On foot: the farthest zoom, then the nearest.
    void Enter() {
        Frame({.zoom = 4.0f});
        Frame({.zoom = 1.0f});
        ASSERT_TRUE(ModeOn());
    }
};

TEST_P(Mode, FollowsTheHostCameraFrameByFrame) {
    for (const modeframes::Frame& f : modeframes::kFrames) {
        if (f.modeByte) sim::SetHostModeByte(*f.modeByte);
        if (f.inVehicle) sim::SetPlayerInVehicle(*f.inVehicle);
        Frame({.zoom = f.zoom, .vehicleZoomWord = f.vehicleWord, .mode = f.cameraMode, .usable = f.usable});
        EXPECT_EQ(ModeOn(), f.active) << f.what;
        EXPECT_EQ(sim::CameraZoom(), f.zoomAfter) << f.what;
        EXPECT_EQ(sim::VehicleZoomWord(), f.vehicleWordAfter) << f.what;
        EXPECT_EQ(sim::CameraFloatA(), f.active ? 0.5f : sim::kStartFloatA) << f.what;
        EXPECT_EQ(sim::CameraFloatB(), f.active ? 0.5f : sim::kStartFloatB) << f.what;
        // The vehicle word is written as 16 bits: its neighbours stay.
        EXPECT_EQ(sim::GetU16(sim::CameraAddress() + sim::cam::kVehicleZoomWord - 2),
                  sim::kVehicleZoomLowWord);
        EXPECT_EQ(sim::GetU8(sim::CameraAddress() + sim::cam::kVehicleZoomWord + 2),
                  sim::kVehicleZoomNextByte);
    }
}

std::vector<uint8_t> Image() {
    const uint8_t* p = sim::At<uint8_t>(sim::kImageBegin);
    return std::vector<uint8_t>(p, p + (sim::kImageEnd - sim::kImageBegin));
}

// Everything but the host's running time, which moves every frame.
void ExpectSameImage(std::vector<uint8_t> before, const std::vector<uint8_t>& after) {
    const uint32_t timer = sim::map::kTimerMs() - sim::kImageBegin;
    std::memcpy(&before[timer], &after[timer], 4);
    // The camera pose the camera frame writes while the mode is on stays in the host camera (the
    // host's own camera code rewrites it only when it runs its camera, which the simulator does not).
    auto takeOver = [&](uint32_t address, uint32_t size) {
        std::memcpy(&before[address - sim::kImageBegin], &after[address - sim::kImageBegin], size);
    };
    takeOver(sim::CameraAddress() + sim::cam::kMatrix, 64);
    takeOver(sim::CameraAddress() + sim::cam::kLookDirection, 24);
    takeOver(sim::CameraAddress() + sim::cam::kUp, 12);
    takeOver(sim::RenderCameraAddress() + sim::cam::kRenderNearPlane, 4);
    // On foot the camera frame turns the character to its look (here its own heading, rebuilt).
    takeOver(sim::World.player + sim::kCharacterMatrix, 48);
    takeOver(sim::World.player + sim::kCharacterHeadingA, 8);
    takeOver(sim::Bones.player.root + sim::kFrameLocal, 48); // the model's frame follows the character
    ASSERT_EQ(before.size(), after.size());
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "first difference at 0x" << std::hex << sim::kImageBegin + first;
}

TEST_P(Mode, LeavingRestoresTheWholeHostImage) {
    // The mode is ready to come on (zoom 4.0 seen, zoom at 1.0) but the camera is not usable yet.
    Frame({.zoom = 4.0f, .vehicleZoomWord = 0x4000});
    Frame({.zoom = 1.0f, .usable = 0});
    ASSERT_FALSE(ModeOn());
    const std::vector<uint8_t> before = Image();

    Frame({.usable = 1});
    ASSERT_TRUE(ModeOn());
    EXPECT_NE(Image(), before);
    Frame({.zoom = 2.0f});
    Frame({.mode = 7}); // suspended and resumed on the way
    Frame({.mode = 4});
    ASSERT_TRUE(ModeOn());
    Frame({.zoom = 4.0f}); // leaves, zoom back to 1.0
    Frame({.usable = 0});
    ASSERT_FALSE(ModeOn());
    ExpectSameImage(before, Image());
}

// The mode's places of code as the host's code holds them while the mode is on, entry by entry: the
// host patch set's sixteen, then the camera skip jump.
struct Applied {
    sim::Ed site;
    std::vector<uint8_t> bytes;
};
std::vector<uint8_t> JumpTo(uint32_t site, uint32_t target) {
    const uint32_t d = target - (site + 5);
    return {0xE9, uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
}
std::vector<uint8_t> FloatBytes(float f) {
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    return {b, b + 4};
}
std::vector<Applied> AppliedSet() {
    const bool v11 = sim::CurrentEdition() == sim::kEdition11;
    auto jump = [&](uint32_t s10, uint32_t s11, uint32_t t10, uint32_t t11) {
        return Applied{{s10, s11}, JumpTo(v11 ? s11 : s10, v11 ? t11 : t10)};
    };
    const std::vector<uint8_t> nop6(6, 0x90);
    return {
        jump(0x46E715, 0x46E6F5, 0x46E786, 0x46E766),
        jump(0x46E809, 0x46E7E9, 0x46E920, 0x46E900),
        {{0x493329, 0x4933E9}, {0x90, 0x90}},
        {{0x5A5070, 0x5A5330}, {0xC3}},
        jump(0x4F1F75, 0x4F2025, 0x4F2038, 0x4F20E8),
        jump(0x4A5124, 0x4A5214, 0x4A5207, 0x4A52F7),
        jump(0x4A53D3, 0x4A54C3, 0x4A5520, 0x4A5610),
        jump(0x4A9400, 0x4A94F0, 0x4A9436, 0x4A9526),
        jump(0x4C6B39, 0x4C6BD9, 0x4C6B9C, 0x4C6C3C),
        {{0x46BE9B, 0x46BE77}, FloatBytes(0.5f)},
        {{0x46BEA5, 0x46BE81}, FloatBytes(0.5f)},
        {{0x50550F, 0x5055EF}, {0x94, 0xAE, 0x6F, 0x00}},
        {{0x50F0F3, 0x50F2E3}, nop6},
        {{0x50F111, 0x50F301}, nop6},
        {{0x55FC24, 0x55FD54}, {0x90, 0xE9}},
        {{0x563C7D, 0x563DAD}, {0x90, 0xE9}},
        {sim::Same(kSkipSite), JumpTo(kSkipSite, 0x459D2A)},
    };
}

TEST_P(Mode, EnteringWritesTheModesPlaces) {
    Enter();
    int entry = 1;
    for (const Applied& a : AppliedSet()) {
        const std::vector<uint8_t> actual(sim::At<uint8_t>(a.site()),
                                          sim::At<uint8_t>(a.site()) + a.bytes.size());
        EXPECT_EQ(actual, a.bytes) << "entry " << entry;
        ++entry;
    }
    // The six-byte conditional jumps keep their sixth byte; entry 15 keeps its displacement.
    const bool v11 = GetParam() == sim::kEdition11;
    EXPECT_EQ(sim::GetU8((v11 ? 0x4F2025 : 0x4F1F75) + 5), 0x00);
    EXPECT_EQ(sim::GetU32((v11 ? 0x55FD54 : 0x55FC24) + 2), 0x110u);
    EXPECT_EQ(sim::GetU32(v11 ? 0x5055EF : 0x50550F), 0x6FAE94u);
}

// Entering and leaving make each page of the host's code they write writable once (the host's code
// being one region of one protection, all of them in one change, and execute-read again after), and
// have the processor's instruction cache flushed over every byte they wrote.
constexpr uint32_t kHostCodeBegin = 0x401000, kHostCodeEnd = 0x6FA000; // the host's code, before its data

TEST_P(Mode, EnteringAndLeavingLiftEachPageOnceAndFlushWhatTheyWrite) {
    Frame({.zoom = 4.0f});
    for (float zoom : {1.0f, 4.0f}) {
        SCOPED_TRACE(zoom == 1.0f ? "entering" : "leaving");
        const std::vector<uint8_t> before = Image();
        const int protectCalls = sim::VirtualProtectCalls();
        const uint64_t flushes = sim::FlushCount();
        Frame({.zoom = zoom});
        ASSERT_EQ(ModeOn(), zoom == 1.0f);
        const std::vector<uint8_t> after = Image();
        const auto& flushed = sim::FlushedRanges();
        const auto made = static_cast<long>(sim::FlushCount() - flushes);
        ASSERT_LE(made, static_cast<long>(flushed.size())) << "the frame's flushes are all kept";
        std::vector<uint32_t> pages;
        for (size_t i = 0; i < before.size(); ++i) {
            const uint32_t at = sim::kImageBegin + static_cast<uint32_t>(i);
            if (before[i] == after[i] || at < kHostCodeBegin || at >= kHostCodeEnd) continue;
            if (std::find(pages.begin(), pages.end(), at & ~0xFFFu) == pages.end())
                pages.push_back(at & ~0xFFFu);
            EXPECT_TRUE(
                std::any_of(flushed.end() - made, flushed.end(),
                            [at](const sim::CodeRange& r) { return at >= r.at && at < r.at + r.size; }))
                << std::hex << "0x" << at << " was not flushed";
        }
        EXPECT_EQ(pages.size(), 13u) << "the patch set's twelve pages and the camera skip site's";
        EXPECT_EQ(sim::VirtualProtectCalls() - protectCalls, 2)
            << "the stretch of the host's code from the first page to the last made writable and put "
               "back once";
        for (const uint32_t page : pages)
            EXPECT_EQ(sim::PageProtection(page), 0x20u)
                << std::hex << "0x" << page << " is execute-read again";
    }
}

// ---- The handlers at their call sites ----

TEST_P(Mode, EntityTestIsFalseForThePlayerOnlyWhileOn) {
    for (int round = 0; round < 2; ++round) {
        if (round == 1) Enter();
        for (int site = 0; site < 4; ++site) {
            const int calls = sim::Routines.entityTest.count;
            EXPECT_EQ(vt::CallCdecl<bool>(sim::Pieces.entityTest[site], sim::World.player), round == 0);
            EXPECT_EQ(sim::Routines.entityTest.count, calls + (round == 0 ? 1 : 0))
                << "the host is not asked";
            EXPECT_TRUE(vt::CallCdecl<bool>(sim::Pieces.entityTest[site], sim::World.other));
            EXPECT_FALSE(vt::CallCdecl<bool>(sim::Pieces.entityTest[site], 0u));
            EXPECT_EQ(sim::Routines.entityTest.self, 0u);
        }
    }
}

float FovCall(int site, float hostValue) {
    return vt::CallCdecl<float>(sim::Pieces.fov[site], hostValue);
}
float FovReceived() {
    float f;
    std::memcpy(&f, &sim::Routines.fovRoutine.args[0], 4);
    return f;
}

TEST_P(Mode, FieldOfViewSitesPassTheHostValueWhileOffAndTheModesWhileOn) {
    for (int site = 0; site < 4; ++site) {
        EXPECT_EQ(FovCall(site, 70.0f), 70.0f * sim::kFovRoutineFactor) << site;
        EXPECT_EQ(FovReceived(), 70.0f);
    }
    Enter();
    for (int site = 0; site < 4; ++site) {
        const int calls = sim::Routines.fovRoutine.count;
        EXPECT_EQ(FovCall(site, 70.0f), 100.0f * sim::kFovRoutineFactor) << site;
        EXPECT_EQ(FovReceived(), 100.0f) << "the field of view of the settings, taken on entering";
        EXPECT_EQ(sim::Routines.fovRoutine.count, calls + 1) << "the host's own routine runs";
    }
    Frame({.zoom = 4.0f});
    ASSERT_FALSE(ModeOn());
    EXPECT_EQ(FovCall(2, 65.0f), 65.0f * sim::kFovRoutineFactor);
    EXPECT_EQ(FovReceived(), 65.0f);
}

// Three field-of-view sites of an executable patched on disk call a routine of their own inside the
// game's module: each site still calls on to what it called, with the plug-in's field of view in the
// mode, and the log says once for each that its call was changed.
int g_otherFovCalls = 0;
__attribute__((cdecl)) float OtherFovRoutine(float degrees) {
    ++g_otherFovCalls;
    return degrees;
}

TEST(FovRoutine, EachSiteCallsOnToWhatItCalled) {
    for (int edition : {sim::kEdition10, sim::kEdition11}) {
        ScratchDir dir;
        sim::LayHostImage(edition);
        const uint32_t other =
            sim::PlaceRoutineAnywhere(reinterpret_cast<const void*>(&OtherFovRoutine), "other");
        for (int site = 1; site < 4; ++site) {
            const uint32_t at = sim::map::kFovSites[site]();
            sim::PutU32(at + 1, other - (at + 5));
        }
        void* plugin = sim::LoadPlugin(sim::DefaultPluginPath());
        ASSERT_NE(plugin, nullptr) << sim::LoaderError();
        std::ifstream in("Vantorel.log", std::ios::binary);
        const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (int site = 1; site < 4; ++site) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "at 0x%08X the game's call leads to 0x%08X, where the game's own leads to 0x%08X "
                          "(changed in the game's executable or by another plug-in): kept, Vantorel calls on "
                          "to it\r\n",
                          sim::map::kFovSites[site](), other, sim::map::kFovRoutine());
            EXPECT_NE(log.find(line), std::string::npos) << line;
        }
        for (float degrees : {80.0f, 55.0f}) {
            g_otherFovCalls = 0;
            for (int site = 0; site < 4; ++site) {
                const int calls = sim::Routines.fovRoutine.count;
                EXPECT_EQ(FovCall(site, degrees), degrees * (site == 0 ? sim::kFovRoutineFactor : 1.0f))
                    << site;
                EXPECT_EQ(sim::Routines.fovRoutine.count, calls + (site == 0 ? 1 : 0)) << site;
            }
            EXPECT_EQ(g_otherFovCalls, 3);
        }
        sim::UnloadPlugin(plugin);
        ASSERT_FALSE(sim::PluginStillLoaded(sim::DefaultPluginPath()));
    }
}

TEST_P(Mode, HeadObjectHiddenAndModelEnlargedDuringTheHostsCallsOnly) {
    const sim::Body& player = sim::Models.player;
    const sim::Body& other = sim::Models.other;
    Frame();
    EXPECT_EQ(sim::HeadMethodSeen.playerHeadFlags, sim::kStartHeadFlags) << "mode off: nothing changes";
    EXPECT_EQ(sim::ScaleMethodSeen.playerScaledValue, sim::kStartScaledValue);

    Enter();
    // The frame processes the player, then the other character: the last calls seen are the other's,
    // and they too see the player's values changed.
    EXPECT_EQ(sim::HeadMethodSeen.character, sim::World.other);
    EXPECT_EQ(sim::HeadMethodSeen.playerHeadFlags, 0);
    EXPECT_EQ(sim::ScaleMethodSeen.playerScaledValue, sim::kStartScaledValue * 1.8f);
    EXPECT_EQ(sim::GetU8(player.headFlags), sim::kStartHeadFlags) << "restored after the call";
    EXPECT_EQ(sim::GetF32(player.scaledValue), sim::kStartScaledValue);
    EXPECT_EQ(sim::GetU8(other.headFlags), sim::kStartHeadFlags) << "only the player's head object";
    EXPECT_EQ(sim::GetF32(other.scaledValue), sim::kStartScaledValue);

    // Nothing is saved for the scale: each pair multiplies and divides the stored value in place, so
    // a value that does not survive x 1.8 / 1.8 comes back changed, and a value the host's own step
    // sets keeps that change's measure.
    const struct {
        const char* what;
        uint32_t start;
        std::optional<float> hostSets;
        uint32_t after; // the bits of the value after the frame's two pairs
    } kCases[] = {
        {"a value that does not survive the pair", 0x3F0E3963, std::nullopt, 0x3F0E3962},
        {"the host's step sets 5.4: 5.4 / 1.8 in single precision, 3.00000024", 0x3F800000, 5.4f, 0x40400001},
    };
    for (const auto& c : kCases) {
        sim::PutF32(player.scaledValue, std::bit_cast<float>(c.start));
        sim::ScaleStepSets = c.hostSets;
        Frame();
        EXPECT_EQ(std::bit_cast<uint32_t>(sim::GetF32(player.scaledValue)), c.after) << c.what;
    }
    sim::ScaleStepSets.reset();
}

// A link the handlers follow goes missing while the mode is on: the step that needs it is skipped,
// the other one still runs, and nothing is read or written through the missing link.
struct MissingLink {
    const char* what;
    uint32_t (*slot)(); // the host pointer that becomes 0
    bool headStillHidden;
    bool scaleStillEnlarged;
};
uint32_t HeadNodeSlot() {
    return sim::World.player + sim::kCharacterBodyParts + 8;
}
uint32_t FrameSlot() {
    return sim::Models.player.headNode + sim::kNodeFrame;
}
uint32_t AttachedSlot() {
    return sim::Models.player.headFrame + sim::kFrameAttachedObjects;
}
uint32_t DescriptionSlot() {
    return sim::map::kModelInfoTable + 4 * sim::kPlayerModelIndex;
}
uint32_t Link1Slot() {
    return sim::Models.player.modelDescription + sim::kModelLink1;
}
uint32_t Link2Slot() {
    return sim::Models.player.modelLink1 + sim::kModelLink2;
}

const MissingLink kMissingLinks[] = {
    {"head node", HeadNodeSlot, false, true},           {"head frame", FrameSlot, false, true},
    {"attached object", AttachedSlot, false, true},     {"model description", DescriptionSlot, true, false},
    {"first description link", Link1Slot, true, false}, {"second description link", Link2Slot, true, false},
};

TEST_P(Mode, AMissingLinkSkipsOnlyItsStep) {
    Enter();
    for (const MissingLink& m : kMissingLinks) {
        const uint32_t slot = m.slot();
        const uint32_t kept = sim::GetU32(slot);
        sim::PutU32(slot, 0);
        Frame();
        EXPECT_EQ(sim::HeadMethodSeen.playerHeadFlags, m.headStillHidden ? 0 : sim::kStartHeadFlags)
            << m.what;
        EXPECT_EQ(sim::ScaleMethodSeen.playerScaledValue, m.scaleStillEnlarged ? 1.8f : 1.0f) << m.what;
        EXPECT_EQ(sim::GetU8(sim::Models.player.headFlags), sim::kStartHeadFlags) << m.what;
        EXPECT_EQ(sim::GetF32(sim::Models.player.scaledValue), 1.0f) << m.what;
        sim::PutU32(slot, kept);
    }
    EXPECT_TRUE(ModeOn());
}

TEST_P(Mode, WithoutAPlayerTheModeFollowsTheCameraAsOnFoot) {
    const uint32_t character = sim::World.player;
    sim::SetPlayerInVehicle(true);
    sim::SetPlayerPresent(false);
    Enter(); // on-foot rules: zoom 4.0, then 1.0
    EXPECT_EQ(sim::VehicleZoomWord(), 0x4000);
    EXPECT_EQ(sim::HeadMethodSeen.playerHeadFlags, sim::kStartHeadFlags) << "no player: nothing hidden";
    EXPECT_EQ(sim::ScaleMethodSeen.playerScaledValue, sim::kStartScaledValue);
    // The host's answer for the character object it no longer calls its player.
    EXPECT_TRUE(vt::CallCdecl<bool>(sim::Pieces.entityTest[0], character));
    EXPECT_FALSE(vt::CallCdecl<bool>(sim::Pieces.entityTest[0], 0u)) << "no player is not the null entity";
    EXPECT_EQ(sim::Routines.entityTest.self, 0u);
    Frame({.zoom = 4.0f});
    EXPECT_FALSE(ModeOn());
    EXPECT_EQ(sim::VehicleZoomWord(), 0x4000) << "no player: left as on foot";
}

INSTANTIATE_TEST_SUITE_P(BothEditions, Mode, ::testing::Values(sim::kEdition10, sim::kEdition11));

} // namespace
