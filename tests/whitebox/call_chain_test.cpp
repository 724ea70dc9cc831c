// Beside other plug-ins: telling another plug-in's code from the host's, checked writes, and call
// sites another plug-in redirected first staying in the chain, each site with its own routine, run
// through the host's own call instructions.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstring>
#include <string>

#include "camera/view_state.h"
#include "kit/call_chain.h"
#include "kit/call_sites.h"
#include "kit/edition.h"
#include "kit/host_call.h"
#include "kit/mode_state.h"
#include "kit/other_plugins.h"
#include "kit/patch.h"
#include "kit/place.h"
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

// One form of another plug-in's hook, written at `at`, leading to `target` (through a pointer kept at
// `pointer` for the indirect forms).
enum class Form { Jump, Call, Short, IndirectJump, IndirectCall, PushReturn };
void PutForm(Form form, uint32_t at, uint32_t target, uint32_t pointer) {
    switch (form) {
    case Form::Jump:
        PutRelative(0xE9, at, target);
        break;
    case Form::Call:
        PutRelative(0xE8, at, target);
        break;
    case Form::Short:
        sim::PutU8(at, 0xEB);
        sim::PutU8(at + 1, static_cast<uint8_t>(target - (at + 2)));
        break;
    case Form::IndirectJump:
    case Form::IndirectCall:
        sim::PutU8(at, 0xFF);
        sim::PutU8(at + 1, form == Form::IndirectJump ? 0x25 : 0x15);
        sim::PutU32(at + 2, pointer);
        sim::PutU32(pointer, target);
        break;
    case Form::PushReturn:
        sim::PutU8(at, 0x68);
        sim::PutU32(at + 1, target);
        sim::PutU8(at + 5, 0xC3);
        break;
    }
}

// The judgement of a place of two known game bytes (74 05, a short conditional jump, in the spare
// room) with another plug-in's hook written near it, before recognition read the place (before load)
// or after: the form, where the hook starts, what holds where it leads.
TEST(OtherPlugins, TheJudgementTellsEveryFormAndWhereItLeads) {
    sim::LayHostImage(sim::kEdition10);
    AllocatedCode code;
    const uint32_t site = sim::AllocCode(0x100) + 0x40; // the game's code, in its spare room
    const uint32_t pointer = code.Page() + 0x800;       // where the indirect forms keep their address
    const uint32_t libc = sim::Addr(dlsym(RTLD_DEFAULT, "gnu_get_libc_version"));
    ASSERT_NE(libc, 0u);
    const uint32_t cave = site + 0x40;   // spare room of the game's module, near enough for a short jump
    const uint32_t nowhere = 0x00001000; // no memory there
    const struct {
        const char* what;
        Form form;
        int32_t from; // where the hook starts, from the place
        uint32_t target;
        vt::PlaceVerdict verdict;
        vt::Destination leads;
        const char* module;
    } kCases[] = {
        {"a jump into allocated code", Form::Jump, 0, code.Page(), vt::PlaceVerdict::Hooked,
         vt::Destination::NoModule, "code outside any module"},
        {"a call into another module", Form::Call, 0, libc, vt::PlaceVerdict::Hooked,
         vt::Destination::OtherModule, "libc.so.6"},
        {"a call into the game's own code", Form::Call, 0, 0x474CC0, vt::PlaceVerdict::Hooked,
         vt::Destination::GameModule, ""},
        {"a short jump into a cave of the game's module", Form::Short, 0, cave, vt::PlaceVerdict::Hooked,
         vt::Destination::GameModule, ""},
        {"an indirect jump into another module", Form::IndirectJump, 0, libc, vt::PlaceVerdict::Hooked,
         vt::Destination::OtherModule, "libc.so.6"},
        {"an indirect call into allocated code", Form::IndirectCall, 0, code.Page(), vt::PlaceVerdict::Hooked,
         vt::Destination::NoModule, "code outside any module"},
        {"a push and return into another module", Form::PushReturn, 0, libc, vt::PlaceVerdict::Hooked,
         vt::Destination::OtherModule, "libc.so.6"},
        {"a jump one byte before", Form::Jump, -1, code.Page(), vt::PlaceVerdict::Hooked,
         vt::Destination::NoModule, "code outside any module"},
        {"a push and return four bytes before", Form::PushReturn, -4, code.Page(), vt::PlaceVerdict::Hooked,
         vt::Destination::NoModule, "code outside any module"},
        {"a jump inside the place", Form::Jump, 1, code.Page(), vt::PlaceVerdict::Hooked,
         vt::Destination::NoModule, "code outside any module"},
        // Six bytes from the place's last byte: the furthest any form reaches past a place.
        {"a push and return from the place's last byte", Form::PushReturn, 1, code.Page(),
         vt::PlaceVerdict::Hooked, vt::Destination::NoModule, "code outside any module"},
        {"a jump ending before the place", Form::Jump, -5, code.Page(), vt::PlaceVerdict::Holds,
         vt::Destination::Nowhere, ""},
        {"a jump starting right after the place", Form::Jump, 2, code.Page(), vt::PlaceVerdict::Holds,
         vt::Destination::Nowhere, ""},
        {"a jump into no memory: bytes, not a hook", Form::Jump, 0, nowhere, vt::PlaceVerdict::Changed,
         vt::Destination::Nowhere, ""},
    };
    vt::PlaceDeclaration declared;
    declared.site = vt::Fixed(site);
    declared.length = 2;
    declared.hostCount = 2;
    declared.host[0] = 0x74;
    declared.host[1] = 0x05;
    for (bool beforeLoad : {true, false})
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + (beforeLoad ? ", before load" : ", after load"));
            for (uint32_t i = 0; i < 16; ++i)
                sim::PutU8(site - 8 + i, 0xCC);
            sim::PutU16(site, 0x0574);
            sim::PutU8(cave, 0xC3);
            vt::Place place = vt::BindPlace(declared, vt::kEdition10);
            if (beforeLoad) PutForm(c.form, site + c.from, c.target, pointer);
            ASSERT_TRUE(vt::ReadReference(place));
            if (!beforeLoad) PutForm(c.form, site + c.from, c.target, pointer);
            const vt::PlaceJudgement& j = vt::Judge(place);
            EXPECT_EQ(j.verdict, c.verdict);
            if (c.verdict != vt::PlaceVerdict::Hooked) continue;
            EXPECT_EQ(j.hook.at, site + c.from);
            EXPECT_EQ(j.hook.target, c.target);
            EXPECT_EQ(j.leads, c.leads);
            EXPECT_STREQ(j.module, c.module);
            EXPECT_TRUE(j.explainsAll);
        }
}

// A place of unknown bytes at the first byte of a page whose page before has no access: the bytes
// before it cannot be read, another plug-in's jump at the place is found all the same.
TEST(OtherPlugins, FindsAJumpAtAPageThatFollowsOneWithoutAccess) {
    AllocatedCode code;
    uint8_t* pages = static_cast<uint8_t*>(
        mmap(nullptr, 0x2000, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    const uint32_t at = sim::Addr(pages) + 0x1000;
    PutRelative(0xE9, at, code.Page());
    ASSERT_EQ(mprotect(pages, 0x1000, PROT_NONE), 0);
    vt::PlaceDeclaration declared;
    declared.site = vt::Fixed(at);
    declared.length = 5;
    vt::Place place = vt::BindPlace(declared, vt::kEdition10);
    ASSERT_TRUE(vt::ReadReference(place));
    const vt::PlaceJudgement& j = vt::Judge(place);
    EXPECT_EQ(j.verdict, vt::PlaceVerdict::Hooked);
    EXPECT_EQ(j.hook.at, at);
    EXPECT_EQ(j.hook.target, code.Page());
    munmap(pages, 0x2000);
}

// Recognition: another plug-in's hook over a place, in any form and wherever it leads, does not make
// the edition unknown where it covers every byte that is not the game's; other bytes do, and so does a
// place start-up writes that cannot be read.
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
         vt::kEdition10},
        {"an indirect jump over a patch entry",
         [](uint32_t page) {
             sim::PutU32(page + 0x800, page);
             sim::PutU16(0x493329, 0x25FF);
             sim::PutU32(0x493329 + 2, page + 0x800);
         },
         vt::kEdition10},
        {"the mode's own jump over a six-byte conditional jump",
         [](uint32_t) { PutRelative(0xE9, 0x4F1F75, 0x4F2038); }, vt::kEdition10},
        {"the mode's own jump with a different last byte",
         [](uint32_t) {
             PutRelative(0xE9, 0x4F1F75, 0x4F2038);
             sim::PutU8(0x4F1F75 + 5, 0x01);
         },
         vt::kEditionUnknown},
        {"other bytes than a hook at a patch entry", [](uint32_t) { sim::PutU16(0x493329, 0x0575); },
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
    ASSERT_EQ(vt::RecogniseHostEdition(), vt::kEdition10); // as start-up does, before writing anything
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
    vt::ModeController = {};
    vt::ViewState = {};
}

// The first field-of-view site leads into another plug-in's code: the host's routine is taken from
// the second, and each site hands the plug-in's field of view in the mode to its own routine.
TEST(CallChain, TheFieldOfViewRoutineIsTheHostsWhoeverRedirectedTheFirstSite) {
    sim::LayHostImage(sim::kEdition10); // the edition this process recognised first
    AllocatedCode code;
    PutRelative(0xE8, sim::map::kFovSites[0](), code.JumpTo(0, reinterpret_cast<const void*>(&OtherFov)));
    ASSERT_EQ(vt::RecogniseHostEdition(), vt::kEdition10);
    ASSERT_EQ(vt::RedirectFovSites(), vt::Status::Ok);
    EXPECT_EQ(vt::ModeController.fovRoutine, sim::map::kFovRoutine());
    for (bool mode : {false, true}) {
        vt::ModeState.active = mode;
        vt::ViewState.currentFov = 80.0f;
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
    vt::ModeController = {};
    vt::ViewState = {};
}

} // namespace
