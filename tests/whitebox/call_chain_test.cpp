// Beside other plug-ins: telling another plug-in's code from the host's, checked writes, and call
// sites another plug-in redirected first staying in the chain, each site with its own routine, run
// through the host's own call instructions.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstring>
#include <string>

#include "kit/call_chain.h"
#include "kit/call_sites.h"
#include "kit/edition.h"
#include "kit/host_call.h"
#include "kit/mode_state.h"
#include "kit/other_plugins.h"
#include "kit/patch.h"
#include "plugin/mode.h"
#include "plugin/mode_handlers.h"
#include "plugin/startup.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/os.h"
#include "sim/host/routines.h"
#include "sim/host/sites.h"
#include "sim/world/character.h"
#include "sim/world/field_of_view.h"

namespace {

// A page of no module, as a plug-in allocates for its hooks; each slot a jump to a routine.
class AllocatedCode {
  public:
    AllocatedCode() {
        void* p =
            mmap(nullptr, 0x1000, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(p, MAP_FAILED);
        page_ = sim::Addr(p);
        std::memset(p, 0xC3, 0x1000);
    }
    ~AllocatedCode() { munmap(sim::At<void>(page_), 0x1000); }
    AllocatedCode(const AllocatedCode&) = delete;
    AllocatedCode& operator=(const AllocatedCode&) = delete;
    // Slot `i`: a jump to `routine`.
    uint32_t JumpTo(int i, const void* routine) {
        const uint32_t at = page_ + 16 * static_cast<uint32_t>(i);
        sim::PutU8(at, 0xE9);
        sim::PutU32(at + 1, sim::Addr(routine) - (at + 5));
        return at;
    }
    [[nodiscard]] uint32_t Page() const { return page_; }

  private:
    uint32_t page_ = 0;
};

void PutRelative(uint8_t opcode, uint32_t at, uint32_t target) {
    sim::PutU8(at, opcode);
    sim::PutU32(at + 1, target - (at + 5));
}

TEST(OtherPlugins, TellsAnotherPluginsCodeByWhereItLeads) {
    sim::LayHostImage(sim::kEdition10);
    AllocatedCode code;
    const uint32_t site = 0x9E0F00;
    const uint32_t libc = sim::Addr(dlsym(RTLD_DEFAULT, "gnu_get_libc_version"));
    ASSERT_NE(libc, 0u);
    const struct {
        const char* what;
        uint8_t opcode;
        uint32_t at;
        uint32_t target;
        bool foreignAtSite;    // ForeignCodeAt(site)
        bool explainsTwoBytes; // FindForeignCode(site, 2)
        const char* module;
    } kCases[] = {
        {"a call into the host's code", 0xE8, site, 0x474CC0, false, false, nullptr},
        {"a jump into allocated code", 0xE9, site, code.Page(), true, true, "code outside any module"},
        {"a call into another module", 0xE8, site, libc, true, true, "libc.so.6"},
        {"a jump one byte before", 0xE9, site - 1, code.Page(), false, true, "code outside any module"},
        {"a jump four bytes before", 0xE9, site - 4, code.Page(), false, true, "code outside any module"},
        {"a jump ending before the place", 0xE9, site - 5, code.Page(), false, false, nullptr},
        {"a jump inside the place", 0xE9, site + 1, code.Page(), false, true, "code outside any module"},
        {"a jump starting right after the place", 0xE9, site + 2, code.Page(), false, false, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        for (uint32_t i = 0; i < 16; ++i)
            sim::PutU8(site - 8 + i, 0xCC);
        PutRelative(c.opcode, c.at, c.target);
        vt::ForeignCode found{};
        EXPECT_EQ(vt::ForeignCodeAt(site, found), c.foreignAtSite);
        EXPECT_EQ(vt::FindForeignCode(site, 2, found), c.explainsTwoBytes);
        if (c.explainsTwoBytes) {
            EXPECT_EQ(found.at, c.at);
            EXPECT_EQ(found.target, c.target);
            char name[vt::kModuleNameLength];
            vt::ModuleNameOf(found.target, name);
            EXPECT_STREQ(name, c.module);
        }
        EXPECT_EQ(vt::InHostModule(c.target), c.target == 0x474CC0u);
    }
}

// A place at the first byte of a page whose page before has no access: the bytes before it cannot
// be read, another plug-in's jump at the place is found all the same.
TEST(OtherPlugins, FindsAJumpAtAPageThatFollowsOneWithoutAccess) {
    AllocatedCode code;
    uint8_t* pages = static_cast<uint8_t*>(
        mmap(nullptr, 0x2000, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    const uint32_t place = sim::Addr(pages) + 0x1000;
    PutRelative(0xE9, place, code.Page());
    ASSERT_EQ(mprotect(pages, 0x1000, PROT_NONE), 0);
    vt::ForeignCode found{};
    EXPECT_TRUE(vt::FindForeignCode(place, 2, found));
    EXPECT_EQ(found.at, place);
    EXPECT_EQ(found.target, code.Page());
    munmap(pages, 0x2000);
}

// Recognition: another plug-in's jump or call over a place does not make the edition unknown; bytes
// of another kind there do, and so does a place start-up writes that cannot be read.
TEST(OtherPlugins, RecognitionAllowsForAnotherPluginsJumps) {
    AllocatedCode code;
    const struct {
        const char* what;
        void (*change)(uint32_t page);
        int edition;
    } kCases[] = {
        {"a jump into allocated code over a patch entry",
         [](uint32_t page) { PutRelative(0xE9, 0x493329 - 1, page); }, vt::kEdition10},
        {"a jump into the game's own code there", [](uint32_t) { PutRelative(0xE9, 0x493329 - 1, 0x474CC0); },
         vt::kEditionUnknown},
        {"a jump into allocated code at a call site",
         [](uint32_t page) { PutRelative(0xE9, 0x55FDB4, page); }, vt::kEdition10},
        {"a call into allocated code at a call site",
         [](uint32_t page) { PutRelative(0xE8, 0x55FDB4, page); }, vt::kEdition10},
        {"the group table's size operand changed", [](uint32_t) { sim::PutU32(0x403911, 0x108); },
         vt::kEdition10},
        {"the group table's page not readable",
         [](uint32_t) { ASSERT_EQ(mprotect(sim::At<void>(0x403000), 0x1000, PROT_NONE), 0); },
         vt::kEditionUnknown},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        sim::LayHostImage(sim::kEdition10);
        c.change(code.Page());
        EXPECT_EQ(vt::RecogniseHostEdition(), c.edition);
        sim::RestoreHostProtections();
    }
    const vt::Mismatch& m = vt::FirstMismatch(0);
    EXPECT_EQ(m.nominal, 0x403903u) << "the first place of that page start-up writes";
    EXPECT_FALSE(m.compared);
    EXPECT_FALSE(m.readable);
    sim::LayHostImage(sim::kEdition10);
}

// Routines other plug-ins put at entity-test and field-of-view sites: each notes that it ran and
// calls on to the host's routine, as those plug-ins' handlers do.
int g_ranA = 0, g_ranB = 0, g_ranFov = 0;
__attribute__((thiscall)) bool OtherTestA(void* entity) {
    ++g_ranA;
    return vt::CallThis<bool>(sim::map::kEntityTest(), entity);
}
__attribute__((thiscall)) bool OtherTestB(void* entity) {
    ++g_ranB;
    return vt::CallThis<bool>(sim::map::kEntityTest(), entity);
}
__attribute__((cdecl)) float OtherFov(float degrees) {
    ++g_ranFov;
    return vt::CallCdecl<float>(sim::map::kFovRoutine(), degrees);
}

// Two of the four entity-test sites lead into two other plug-ins' code, a third holds another
// plug-in's jump: each redirected site calls on to what it called, the jump stays, and for the player
// in first-person mode every redirected site answers false.
TEST(CallChain, EachSiteCallsOnToWhatItCalledBefore) {
    sim::LayHostImage(sim::kEdition10);
    AllocatedCode code;
    const uint32_t sites[4] = {sim::map::kEntityTestSites[0](), sim::map::kEntityTestSites[1](),
                               sim::map::kEntityTestSites[2](), sim::map::kEntityTestSites[3]()};
    PutRelative(0xE8, sites[0], code.JumpTo(0, reinterpret_cast<const void*>(&OtherTestA)));
    PutRelative(0xE8, sites[2], code.JumpTo(1, reinterpret_cast<const void*>(&OtherTestB)));
    PutRelative(0xE9, sites[3], code.JumpTo(2, reinterpret_cast<const void*>(&OtherTestB)));
    const uint32_t held = sim::GetU32(sites[3] + 1);
    ASSERT_EQ(vt::RedirectEntityTest(), vt::Status::Ok);
    EXPECT_NE(vt::RelativeTarget(sites[0]), vt::RelativeTarget(sites[1])) << "an entry of its own";
    EXPECT_NE(vt::RelativeTarget(sites[2]), vt::RelativeTarget(sites[1]));
    EXPECT_NE(vt::RelativeTarget(sites[0]), vt::RelativeTarget(sites[2]));
    EXPECT_EQ(sim::GetU8(sites[3]), 0xE9);
    EXPECT_EQ(sim::GetU32(sites[3] + 1), held);

    for (bool mode : {false, true}) {
        vt::ModeState.active = mode;
        g_ranA = g_ranB = 0;
        const int hostCalls = sim::Routines.entityTest.count;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(vt::CallCdecl<bool>(sim::Pieces.entityTest[i], sim::World.player), !mode) << i;
            EXPECT_TRUE(vt::CallCdecl<bool>(sim::Pieces.entityTest[i], sim::World.other)) << i;
        }
        EXPECT_EQ(g_ranA, 2);
        EXPECT_EQ(g_ranB, 2);
        // The host's test: twice through each other plug-in, and once (only for the other character
        // in the mode) at the site that called it.
        EXPECT_EQ(sim::Routines.entityTest.count - hostCalls, mode ? 5 : 6);
    }
    vt::ModeState = {};
}

// The first field-of-view site leads into another plug-in's code: the host's routine is taken from
// the second, and each site hands the plug-in's field of view in the mode to its own routine.
TEST(CallChain, TheFieldOfViewRoutineIsTheHostsWhoeverRedirectedTheFirstSite) {
    sim::LayHostImage(sim::kEdition10); // the edition this process recognised first
    AllocatedCode code;
    PutRelative(0xE8, sim::map::kFovSites[0](), code.JumpTo(0, reinterpret_cast<const void*>(&OtherFov)));
    ASSERT_EQ(vt::RedirectFovSites(), vt::Status::Ok);
    EXPECT_EQ(vt::ModeState.fovRoutine, sim::map::kFovRoutine());
    for (bool mode : {false, true}) {
        vt::ModeState.active = mode;
        vt::ModeState.currentFov = 80.0f;
        for (int site = 0; site < 4; ++site) {
            g_ranFov = 0;
            const int hostCalls = sim::FovRoutineSeen().count;
            EXPECT_EQ(vt::CallCdecl<float>(sim::Pieces.fov[site], 60.0f),
                      (mode ? 80.0f : 60.0f) * sim::kFovRoutineFactor);
            EXPECT_EQ(g_ranFov, site == 0 ? 1 : 0) << site;
            EXPECT_EQ(sim::FovRoutineSeen().count, hostCalls + 1) << site;
            EXPECT_EQ(sim::FovRoutineSeen().lastReceived, mode ? 80.0f : 60.0f) << site;
        }
    }
    vt::ModeState = {};
}

} // namespace
