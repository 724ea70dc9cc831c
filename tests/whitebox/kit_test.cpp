// The kit: edition recognition, the patch primitives and events, run as real machine code in the
// simulated host image.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/edition.h"
#include "kit/events.h"
#include "kit/host_address.h"
#include "kit/host_call.h"
#include "kit/patch.h"
#include "kit/place.h"
#include "kit/place_registry.h"
#include "kit/readable.h"
#include "platform/winapi.h"
#include "plugin/startup.h"
#include "sim/host/image.h"
#include "sim/host/os.h"
#include "sim/host/winapi.h"

namespace {

TEST(Edition, RecognisesBothEditionsByTheirBytes) {
    sim::LayHostImage(sim::kEdition10);
    EXPECT_EQ(vt::RecogniseHostEdition(), vt::kEdition10);
    sim::LayHostImage(sim::kEdition11);
    EXPECT_EQ(vt::RecogniseHostEdition(), vt::kEdition11);
    sim::LayHostImage(sim::kEdition11);
    sim::PutU8(0x4E612A, 0x90); // one redirected call site of 1.1 no longer holds a call, nor a hook
    EXPECT_EQ(vt::RecogniseHostEdition(), vt::kEditionUnknown);
}

// A range and whether Readable must take it.
struct ReadableCase {
    const char* what;
    uint32_t address;
    size_t count;
    bool readable;
};

// Three pages with their own protections (read-only, read-write, none), then a page not mapped:
// one query describes one run of pages, so a range over two runs needs both.
TEST(Readable, EveryPageOfTheRangeMustBeReadable) {
    constexpr uint32_t kPage = 0x1000;
    uint8_t* pages = static_cast<uint8_t*>(
        mmap(nullptr, 4 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    std::memset(pages, 0x5A, 2 * kPage);
    ASSERT_EQ(mprotect(pages, kPage, PROT_READ), 0);
    ASSERT_EQ(mprotect(pages + 2 * kPage, kPage, PROT_NONE), 0);
    ASSERT_EQ(munmap(pages + 3 * kPage, kPage), 0);
    const uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pages));
    const ReadableCase kCases[] = {
        {"inside the read-only page", base + 16, 8, true},
        {"read-only into read-write", base + kPage - 4, 8, true},
        {"read-write into no access", base + 2 * kPage - 4, 8, false},
        {"the last byte before no access", base + 2 * kPage - 1, 1, true},
        {"no access", base + 2 * kPage, 1, false},
        {"not mapped", base + 3 * kPage + 8, 4, false},
        {"read-only over all of it", base, 4 * kPage, false},
        {"empty", base, 0, false},
        {"address 0", 0, 4, false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(vt::Readable(c.address, c.count), c.readable) << c.what;
        uint8_t got[8] = {};
        if (c.count <= sizeof got) {
            EXPECT_EQ(vt::ReadIfReadable(c.address, got, c.count), c.readable) << c.what;
            EXPECT_EQ(got[0], c.readable ? 0x5A : 0) << c.what;
        }
    }
    munmap(pages, 3 * kPage);
}

// The host's pages as the loader maps them: execute-read code and a read-only table are readable, a
// guard page is not (touching it would raise an exception inside the game). Only Readable is asked:
// reading the guard page would fault.
TEST(Readable, TheHostsCodeAndTableButNoGuardPage) {
    sim::LayHostImage(sim::kEdition10);
    constexpr uint32_t kGuardPage = 0x5A5000;
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(sim::At<void>(kGuardPage), 0x1000, PAGE_EXECUTE_READ | PAGE_GUARD, &old));
    EXPECT_EQ(old, static_cast<DWORD>(PAGE_EXECUTE_READ));
    const ReadableCase kCases[] = {
        {"execute-read code", 0x46E715, 5, true},
        {"the read-only class table", 0x5FA520, 4, true},
        {"a guard page", kGuardPage + 0x70, 1, false},
        {"code running into a guard page", kGuardPage - 4, 8, false},
        {"the code after it", kGuardPage + 0x1000, 4, true},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(vt::Readable(c.address, c.count), c.readable) << c.what;
    ASSERT_TRUE(VirtualProtect(sim::At<void>(kGuardPage), 0x1000, old, &old));
    EXPECT_EQ(old, static_cast<DWORD>(PAGE_EXECUTE_READ | PAGE_GUARD)) << "what the guard page was";
}

TEST(Edition, SelectsAndTranslates) {
    const vt::HostAddress a{0x4A1150, 0x4A1240, 0};
    EXPECT_EQ(vt::SelectFor(a, vt::kEdition10), 0x4A1150u);
    EXPECT_EQ(vt::SelectFor(a, vt::kEdition11), 0x4A1240u);
    EXPECT_EQ(vt::SelectFor(a, vt::kEditionThird), 0u);
    EXPECT_EQ(vt::SelectFor(a, vt::kEditionUnknown), 0u);
    EXPECT_EQ(vt::TranslateNominal(0), 0u);
    EXPECT_EQ(vt::TranslateNominal(0x4A1150), 0x4A1150u) << "the simulator's game module is at 0x400000";
}

// Every primitive goes through VirtualProtect and leaves the page as protected as it found it.
class Primitives : public ::testing::Test {
  protected:
    static constexpr uint32_t kAt = 0x9E0F00; // the last page but one of the spare room
    void SetUp() override {
        sim::LayHostImage(sim::kEdition10);
        DWORD old = 0;
        // Masking 0x9E0F00 gives the page start 0x9E0000, and 0x2000 bytes take in the next page
        // too. 0x20 is execute and read without write, so a primitive has to lift the protection
        // before it can store anything.
        ASSERT_TRUE(VirtualProtect(reinterpret_cast<void*>(kAt & ~0xFFFu), 0x2000, 0x20, &old));
    }
    // Both pages are checked because a write that crosses 0x9E1000 has to lift and restore the
    // protection of each.
    void ExpectProtectionRestored() {
        EXPECT_EQ(sim::PageProtection(kAt), 0x20u);
        EXPECT_EQ(sim::PageProtection(kAt + 0x1000), 0x20u);
    }
};

// A place of game code at `at` that applies `bytes` over its whole extent.
vt::Place PlaceWriting(uint32_t at, const void* bytes, uint8_t count) {
    vt::PlaceDeclaration d;
    d.site = vt::Fixed(at);
    d.kind = vt::PlaceKind::Value;
    d.length = count;
    vt::Place p = vt::BindPlace(d, vt::kEdition10);
    vt::SetApplied(p, bytes, count);
    return p;
}

// Values of each width and kind the kit's tables declare (bytes, a float, a game address), applied
// through their records.
TEST_F(Primitives, PlacesWriteValues) {
    vt::PlaceDeclaration declared[5];
    const uint8_t u8[] = {0xAB}, u16[] = {0x34, 0x12}, u32[] = {0xEF, 0xBE, 0xAD, 0xDE};
    const uint8_t* bytes[] = {u8, u16, u32};
    const uint8_t widths[] = {1, 2, 4};
    uint32_t at = kAt;
    for (int i = 0; i < 3; ++i) {
        declared[i].site = vt::Fixed(at);
        declared[i].kind = vt::PlaceKind::Value;
        declared[i].length = widths[i];
        declared[i].apply = vt::ApplyKind::Bytes;
        declared[i].applyCount = widths[i];
        std::memcpy(declared[i].bytes, bytes[i], widths[i]);
        at += widths[i];
    }
    declared[3] = {.site = vt::Fixed(at),
                   .kind = vt::PlaceKind::Value,
                   .length = 4,
                   .apply = vt::ApplyKind::F32,
                   .value = 0.5f};
    declared[4] = {.site = vt::Fixed(at + 4),
                   .kind = vt::PlaceKind::Value,
                   .length = 4,
                   .apply = vt::ApplyKind::Address,
                   .target = vt::Fixed(0x6FAE94)};
    vt::Place places[5];
    vt::Place* batch[5];
    for (int i = 0; i < 5; ++i) {
        places[i] = vt::BindPlace(declared[i], vt::kEdition10);
        batch[i] = &places[i];
    }
    EXPECT_EQ(vt::ApplyPlaces(batch, 5), vt::Status::Ok);
    const uint8_t expected[] = {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0x00,
                                0x00, 0x00, 0x3F, 0x94, 0xAE, 0x6F, 0x00};
    EXPECT_EQ(std::memcmp(sim::At<uint8_t>(kAt), expected, sizeof expected), 0);
    for (const vt::Place& p : places)
        EXPECT_EQ(p.state, vt::PlaceState::Applied);
    ExpectProtectionRestored();
    EXPECT_EQ(vt::RevertPlaces(batch, 5, "given back"), vt::Status::Ok);
    EXPECT_EQ(sim::GetU32(kAt), 0xCCCCCCCCu) << "what was found is back";
    EXPECT_EQ(sim::GetU32(kAt + 11), 0xCCCCCCCCu);
    ExpectProtectionRestored();
}

// Reading is a plain load: any alignment, no protection change, and address 0 gives 0.
TEST_F(Primitives, ReadsChangeNoProtection) {
    const uint32_t value = 0x12345678;
    vt::Place p = PlaceWriting(kAt + 1, &value, sizeof value);
    ASSERT_EQ(vt::ApplyPlace(p), vt::Status::Ok);
    const int calls = sim::VirtualProtectCalls();
    EXPECT_EQ(vt::ReadHost<uint32_t>(kAt + 1), 0x12345678u);
    EXPECT_EQ(vt::ReadHost<uint8_t>(kAt + 5), 0xCCu);
    EXPECT_EQ(vt::ReadHost<uint32_t>(0), 0u);
    EXPECT_EQ(sim::VirtualProtectCalls(), calls);
    ExpectProtectionRestored();
}

// Bytes whose protection cannot be made writable are left as they are, the place stays as it was, and
// the write says so (and which place it was).
TEST_F(Primitives, AWriteThatCannotLiftTheProtectionWritesNothing) {
    sim::RefuseProtection(kAt);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    vt::Place values = PlaceWriting(kAt, bytes, sizeof bytes);
    EXPECT_EQ(vt::ApplyPlace(values), vt::Status::NotWritable);
    EXPECT_EQ(values.state, vt::PlaceState::Reverted);
    EXPECT_EQ(vt::LastRefusedWrite(), kAt);
    vt::Place call = PlaceWriting(kAt, bytes, 5);
    vt::SetAppliedCall(call, 0x474CC0);
    EXPECT_EQ(vt::ApplyPlace(call), vt::Status::NotWritable);
    EXPECT_EQ(sim::GetU32(kAt), 0xCCCCCCCCu);
    EXPECT_EQ(sim::GetU8(kAt + 5), 0xCCu);
    ExpectProtectionRestored();
}

// Several runs written together: each page made writable once (two pages of one region and one
// protection in one change), the runs on a page that cannot be made writable left as they are and
// said so, the others written.
TEST_F(Primitives, RunsWrittenTogetherLiftEachPageOnce) {
    const uint8_t a[] = {1, 2}, b[] = {3, 4, 5}, c[] = {6};
    vt::CodeRun runs[] = {{kAt, a, 2, vt::Status::Ok},
                          {kAt + 0x40, b, 3, vt::Status::Ok},
                          {kAt + 0x1000, c, 1, vt::Status::Ok}};
    int calls = sim::VirtualProtectCalls();
    EXPECT_EQ(vt::WriteRuns(runs, 3), vt::Status::Ok);
    EXPECT_EQ(sim::VirtualProtectCalls() - calls, 2) << "two pages of one region, lifted and put back once";
    EXPECT_EQ(sim::GetU16(kAt), 0x0201u);
    EXPECT_EQ(sim::GetU8(kAt + 0x42), 5u);
    EXPECT_EQ(sim::GetU8(kAt + 0x1000), 6u);
    ExpectProtectionRestored();

    // Two pages of different protections: each lifted on its own and given its own back.
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(reinterpret_cast<void*>(kAt + 0x1000), 1, PAGE_READWRITE, &old));
    calls = sim::VirtualProtectCalls();
    EXPECT_EQ(vt::WriteRuns(runs, 3), vt::Status::Ok);
    EXPECT_EQ(sim::VirtualProtectCalls() - calls, 4) << "each page lifted and put back once";
    EXPECT_EQ(sim::PageProtection(kAt), 0x20u);
    EXPECT_EQ(sim::PageProtection(kAt + 0x1000), 0x04u);
    ASSERT_TRUE(VirtualProtect(reinterpret_cast<void*>(kAt + 0x1000), 1, PAGE_EXECUTE_READ, &old));

    sim::RefuseProtection(kAt + 0x1000);
    const uint8_t d[] = {7, 7}, e[] = {8};
    vt::CodeRun more[] = {{kAt, d, 2, vt::Status::Ok}, {kAt + 0x1000, e, 1, vt::Status::Ok}};
    EXPECT_EQ(vt::WriteRuns(more, 2), vt::Status::NotWritable);
    EXPECT_EQ(more[0].result, vt::Status::Ok);
    EXPECT_EQ(more[1].result, vt::Status::NotWritable);
    EXPECT_EQ(sim::GetU16(kAt), 0x0707u);
    EXPECT_EQ(sim::GetU8(kAt + 0x1000), 6u) << "not written";
    ExpectProtectionRestored();
}

TEST_F(Primitives, CallAndJumpAcrossAPageBoundary) {
    const uint32_t site = 0x9E0FFD; // the five bytes straddle two pages
    const uint8_t none[5] = {};
    vt::Place call = PlaceWriting(site, none, 5);
    vt::SetAppliedCall(call, 0x474CC0);
    EXPECT_EQ(vt::ApplyPlace(call), vt::Status::Ok);
    ExpectProtectionRestored();
    EXPECT_EQ(sim::GetU8(site), 0xE8);
    EXPECT_EQ(sim::GetU32(site + 1), 0x474CC0u - (site + 5));
    EXPECT_EQ(vt::RevertPlace(call, "given back"), vt::Status::Ok);
    vt::SetAppliedJump(call, 0x459D2A);
    EXPECT_EQ(vt::ApplyPlace(call), vt::Status::Ok);
    EXPECT_EQ(sim::GetU8(site), 0xE9);
    EXPECT_EQ(sim::GetU32(site + 1), 0x459D2Au - (site + 5));
    EXPECT_EQ(sim::GetU8(site + 5), 0xCC);
    ExpectProtectionRestored();
}

TEST_F(Primitives, AddressZeroIsNeverTouched) {
    const int calls = sim::VirtualProtectCalls();
    vt::PlaceDeclaration d;
    d.site = vt::HostAddress{0, 0, kAt}; // only the third edition has it
    d.length = 5;
    vt::Place none = vt::BindPlace(d, vt::kEdition10);
    EXPECT_EQ(none.at, 0u);
    vt::SetAppliedCall(none, 0x474CC0);
    EXPECT_EQ(vt::ApplyPlace(none), vt::Status::Ok);
    EXPECT_EQ(vt::RevertPlace(none, "given back"), vt::Status::Ok);
    EXPECT_EQ(vt::RelativeTarget(0), 0u);
    EXPECT_EQ(sim::VirtualProtectCalls(), calls);
    EXPECT_EQ(sim::GetU8(kAt), 0xCC);
}

// A move the record's state diagram does not have stops the plug-in, loudly: applying a place twice
// would take its own bytes for what it found, and so lose the game's.
TEST_F(Primitives, AMoveTheDiagramLacksStops) {
    const uint8_t bytes[] = {0x90, 0x90};
    EXPECT_DEATH(
        {
            vt::Place p = PlaceWriting(kAt, bytes, 2);
            (void)vt::ApplyPlace(p);
            (void)vt::ApplyPlace(p);
        },
        "");
    EXPECT_DEATH(
        {
            vt::Place p = PlaceWriting(kAt, bytes, 2);
            (void)vt::RevertPlace(p, "given back");
        },
        "");
    EXPECT_DEATH(
        {
            vt::Place p = PlaceWriting(kAt, bytes, 2);
            (void)vt::ApplyPlace(p);
            (void)vt::GiveBack(p);
        },
        "");
    // The moves it has: applied, reverted, applied again.
    vt::Place p = PlaceWriting(kAt, bytes, 2);
    EXPECT_EQ(vt::ApplyPlace(p), vt::Status::Ok);
    EXPECT_EQ(vt::RevertPlace(p, "given back"), vt::Status::Ok);
    EXPECT_EQ(vt::ApplyPlace(p), vt::Status::Ok);
    EXPECT_EQ(sim::GetU16(kAt), 0x9090u);
}

// ---- Events, through real call instructions ----

std::string g_log;
uint32_t g_seenSelf;
// Address of the routine's first argument on the stack. Equal addresses in a plain and a hooked
// run show that the thunk adds nothing between the return address and the arguments.
const void* g_seenArgs;
int g_seenA, g_seenB, g_seenC;
// Code for FloatTarget to call while it runs, or 0 for none. LaySites clears it, so a test sets it
// after laying the sites.
uint32_t g_nested;

// The 64-bit result fills both EDX and EAX, so damage to either register shows. For 7, 8 and 9 the
// upper half is 0xFEED0009 and the lower half 7008. In this convention self arrives in ECX and the
// routine itself removes its three arguments from the stack.
__attribute__((thiscall)) uint64_t ThisTarget(void* self, int a, int b, int c) {
    g_log += "host;";
    g_seenSelf = vt::AddressOf(self);
    g_seenArgs = &a;
    g_seenA = a, g_seenB = b, g_seenC = c;
    return (uint64_t(0xFEED0000u | static_cast<uint32_t>(c)) << 32) | static_cast<uint32_t>(a * 1000 + b);
}

// A cdecl float comes back on the x87 stack and not in EAX, so this routine tests the other way a
// result can travel through a thunk.
__attribute__((cdecl)) float FloatTarget(float x, int n) {
    g_log += "float;";
    g_seenArgs = &x;
    if (g_nested != 0) vt::CallCdecl<void>(g_nested); // the host routine reaches another hooked site
    return x * static_cast<float>(n);
}

__attribute__((cdecl)) void InnerTarget() {
    g_log += "inner;";
}

void BeforeA() {
    g_log += "beforeA;";
}
void BeforeB() {
    g_log += "beforeB;";
}
void AfterA() {
    g_log += "afterA;";
}
void AfterB() {
    g_log += "afterB;";
}
void InnerBefore() {
    g_log += "innerBefore;";
}
void InnerAfter() {
    g_log += "innerAfter;";
}

// A piece is code a test can call, which in turn makes the host-style call. A site is the address
// of the call instruction inside it that an event rewrites; the table entry is the pointer its
// piece calls through.
struct Sites {
    uint32_t thisPiece, floatPiece, innerPiece, tablePiece;
    uint32_t thisSite, floatSite, innerSite, tableEntry;
};

Sites LaySites() {
    sim::LayHostImage(sim::kEdition10);
    Sites s{};
    const uint32_t code = sim::AllocCode(0x300);
    s.thisSite = code + 0x10;
    s.floatSite = code + 0x110;
    s.innerSite = code + 0x210;
    s.tableEntry = 0x9E8300;
    const uint32_t thisTarget = sim::PlaceRoutineAnywhere(reinterpret_cast<const void*>(&ThisTarget), "this");
    const uint32_t floatTarget =
        sim::PlaceRoutineAnywhere(reinterpret_cast<const void*>(&FloatTarget), "float");
    const uint32_t innerTarget =
        sim::PlaceRoutineAnywhere(reinterpret_cast<const void*>(&InnerTarget), "inner");
    s.thisPiece = sim::EmitCallSite(s.thisSite, thisTarget, sim::Conv::Thiscall, 3, "this site");
    s.floatPiece = sim::EmitCallSite(s.floatSite, floatTarget, sim::Conv::Cdecl, 2, "float site");
    s.innerPiece = sim::EmitCallSite(s.innerSite, innerTarget, sim::Conv::Cdecl, 0, "inner site");
    sim::PutU32(s.tableEntry, thisTarget);
    s.tablePiece = sim::EmitTableCall(s.tableEntry, sim::Conv::Thiscall, 3, "table call");
    g_log.clear();
    g_nested = 0;
    return s;
}

// A failed ASSERT returns from this helper only; the calling test is marked as failed but runs on.
void SubscribeOk(vt::Event& event, vt::EventList list, vt::EventHandler handler) {
    ASSERT_EQ(vt::Subscribe(event, list, handler), vt::Status::Ok);
}

// Describes a single call site at the given address. Nothing is rewritten until the first
// Subscribe on the event.
vt::Event CallEvent(uint32_t site) {
    return vt::Event{vt::HookPoint::CallSites, 1, {vt::Fixed(site)}};
}

struct ThisResult {
    uint64_t value;
    const void* args;
    uint32_t self;
};
// Passes the object first and then 7, 8 and 9, whose digits make 789 if they arrive in order. The
// args of two runs can be compared only when both start at the same stack depth, as they do when
// one test calls this twice.
ThisResult RunThis(uint32_t piece) {
    const uint64_t v = vt::CallCdecl<uint64_t>(piece, 0x12345678u, 7, 8, 9);
    EXPECT_EQ(g_seenA * 100 + g_seenB * 10 + g_seenC, 789);
    return {v, g_seenArgs, g_seenSelf};
}

TEST(Events, ThiscallSiteSeesTheSameStackRegistersAndResult) {
    const Sites s = LaySites();
    // The plain run has to come before the first subscription, as it is the reference for the
    // result and the argument address.
    const ThisResult plain = RunThis(s.thisPiece);
    vt::Event e = CallEvent(s.thisSite);
    SubscribeOk(e, vt::EventList::Before, BeforeA);
    SubscribeOk(e, vt::EventList::After, AfterA);
    EXPECT_NE(vt::RelativeTarget(s.thisSite), sim::GetU32(s.thisSite + 1) + 0u)
        << "the site was not rewritten";
    g_log.clear();
    const ThisResult hooked = RunThis(s.thisPiece);
    EXPECT_EQ(hooked.value, plain.value);
    // Handlers are ordinary functions and may overwrite EAX and EDX, so the thunk has to keep both
    // across the after list.
    EXPECT_EQ(hooked.value >> 32, 0xFEED0009u) << "EDX survives the after list";
    EXPECT_EQ(hooked.args, plain.args) << "the routine sees its arguments where the host put them";
    EXPECT_EQ(hooked.self, 0x12345678u);
    EXPECT_EQ(g_log, "beforeA;host;afterA;");
}

TEST(Events, CdeclSiteReturningAFloat) {
    const Sites s = LaySites();
    const float plain = vt::CallCdecl<float>(s.floatPiece, 1.5f, 3);
    const void* plainArgs = g_seenArgs;
    vt::Event e = CallEvent(s.floatSite);
    SubscribeOk(e, vt::EventList::After, AfterA);
    g_log.clear();
    const float hooked = vt::CallCdecl<float>(s.floatPiece, 1.5f, 3);
    EXPECT_EQ(plain, 4.5f);
    EXPECT_EQ(hooked, plain);
    EXPECT_EQ(g_seenArgs, plainArgs);
    EXPECT_EQ(g_log, "float;afterA;");
    // A void routine leaves the x87 stack empty and the thunk must not push anything onto it.
    vt::Event inner = CallEvent(s.innerSite);
    SubscribeOk(inner, vt::EventList::After, AfterB);
    // The x87 stack has eight registers. If each call left one value behind, twenty calls would
    // overflow it and the float result below would be wrong.
    for (int i = 0; i < 20; ++i)
        vt::CallCdecl<void>(s.innerPiece);
    EXPECT_EQ(vt::CallCdecl<float>(s.floatPiece, 2.0f, 2), 4.0f);
}

// B is subscribed before A so that the order in the log can come only from the order of
// subscription. The repeated B reports Ok, yet keeps its first place and runs once.
TEST(Events, ListsRunInSubscriptionOrderAndIgnoreASecondSubscription) {
    const Sites s = LaySites();
    vt::Event e = CallEvent(s.thisSite);
    SubscribeOk(e, vt::EventList::Before, BeforeB);
    SubscribeOk(e, vt::EventList::Before, BeforeA);
    SubscribeOk(e, vt::EventList::Before, BeforeB);
    SubscribeOk(e, vt::EventList::After, AfterB);
    SubscribeOk(e, vt::EventList::After, AfterA);
    SubscribeOk(e, vt::EventList::After, AfterB);
    g_log.clear();
    RunThis(s.thisPiece);
    EXPECT_EQ(g_log, "beforeB;beforeA;host;afterB;afterA;");
}

TEST(Events, TableEntryKeepsTheOldPointer) {
    const Sites s = LaySites();
    // The hook replaces this pointer with another. The "host;" in the log below shows that the old
    // one was kept and is still called.
    const uint32_t original = sim::GetU32(s.tableEntry);
    const ThisResult plain = RunThis(s.tablePiece);
    vt::Event e{vt::HookPoint::TableEntry, 1, {vt::Fixed(s.tableEntry)}};
    SubscribeOk(e, vt::EventList::Before, BeforeA);
    SubscribeOk(e, vt::EventList::After, AfterA);
    EXPECT_NE(sim::GetU32(s.tableEntry), original);
    g_log.clear();
    const ThisResult hooked = RunThis(s.tablePiece);
    EXPECT_EQ(hooked.value, plain.value);
    EXPECT_EQ(hooked.args, plain.args);
    EXPECT_EQ(g_log, "beforeA;host;afterA;");
}

// The inner hook runs while the outer routine has not returned yet, so what a thunk keeps for its
// return must not be overwritten by another. The float 0.25 * 8 = 2.0 has to survive both after
// lists.
TEST(Events, Nest) {
    const Sites s = LaySites();
    vt::Event outer = CallEvent(s.floatSite);
    vt::Event inner = CallEvent(s.innerSite);
    SubscribeOk(outer, vt::EventList::Before, BeforeA);
    SubscribeOk(outer, vt::EventList::After, AfterA);
    SubscribeOk(inner, vt::EventList::Before, InnerBefore);
    SubscribeOk(inner, vt::EventList::After, InnerAfter);
    g_nested = s.innerPiece;
    g_log.clear();
    EXPECT_EQ(vt::CallCdecl<float>(s.floatPiece, 0.25f, 8), 2.0f);
    EXPECT_EQ(g_log, "beforeA;float;innerBefore;inner;innerAfter;afterA;");
}

TEST(Events, AnEditionWithoutAnAddressHooksNothing) {
    const Sites s = LaySites();
    const uint32_t before = sim::GetU32(s.thisSite + 1);
    // Only the 1.2 field is filled while the image is 1.0, so the selected address is 0.
    // Subscribing still succeeds, but the call keeps its displacement and BeforeA does not run.
    vt::Event e{vt::HookPoint::CallSites, 1, {vt::HostAddress{0, 0, s.thisSite}}};
    SubscribeOk(e, vt::EventList::Before, BeforeA);
    EXPECT_EQ(sim::GetU32(s.thisSite + 1), before);
    g_log.clear();
    RunThis(s.thisPiece);
    EXPECT_EQ(g_log, "host;");
}

// Each N gives a function with an address of its own. Repeated handlers are ignored, so one shared
// function could not fill a list.
template <int N> void Numbered() {
    g_log += std::to_string(N) + ";";
}

// A list holds eight handlers; a ninth is refused and the eight keep running.
TEST(Events, ANinthHandlerIsRefused) {
    const Sites s = LaySites();
    vt::Event e = CallEvent(s.thisSite);
    const vt::EventHandler eight[] = {Numbered<1>, Numbered<2>, Numbered<3>, Numbered<4>,
                                      Numbered<5>, Numbered<6>, Numbered<7>, Numbered<8>};
    for (vt::EventHandler h : eight)
        SubscribeOk(e, vt::EventList::Before, h);
    EXPECT_EQ(vt::Subscribe(e, vt::EventList::Before, Numbered<9>), vt::Status::HandlerListFull);
    // A handler already in the list is found before the list is judged full, so repeating it is Ok
    // even with all eight places taken.
    EXPECT_EQ(vt::Subscribe(e, vt::EventList::Before, Numbered<3>), vt::Status::Ok) << "already there";
    // The two lists have separate room: the handler refused by the full before list still fits
    // into the after list.
    SubscribeOk(e, vt::EventList::After, Numbered<9>);
    g_log.clear();
    RunThis(s.thisPiece);
    EXPECT_EQ(g_log, "1;2;3;4;5;6;7;8;host;9;");
}

// Host call sites in the spare room, each a 5-byte call to the same routine.
std::vector<uint32_t> SpareCallSites(int count) {
    std::vector<uint32_t> sites;
    const uint32_t first = sim::AllocCode(5 * static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint32_t site = first + 5 * static_cast<uint32_t>(i);
        sim::PutU8(site, 0xE8);
        // The displacement counts from the end of the five-byte call; unsigned wrap-around takes
        // care of a target below the site.
        sim::PutU32(site + 1, 0x474CC0 - (site + 5));
        sites.push_back(site);
    }
    return sites;
}

// There are 32 thunk slots, one per hooked site. An event whose sites do not all fit any more is
// refused as a whole: none of its sites is hooked and the handler is not added, so running out shows
// as a failure and never as a hook that quietly does not exist.
TEST(Events, RunningOutOfThunkSlotsFailsAndHooksNone) {
    LaySites();
    static vt::Event events[40];
    // Each event owns a stretch of kMaxEventSites sites, even if it uses only one, so no two
    // events share a site.
    const std::vector<uint32_t> sites = SpareCallSites(40 * vt::kMaxEventSites);
    // True only if every site of the event still calls the original routine; one redirected site
    // is enough for false.
    auto unchanged = [](const vt::Event& e) {
        for (int i = 0; i < e.siteCount; ++i)
            if (vt::RelativeTarget(e.sites[i].v10) != 0x474CC0u) return false;
        return true;
    };
    // hooked counts sites, used counts events including the refused ones. Six events of five take
    // 30 slots and the seventh is refused with 2 left; two one-site events take those and the
    // third is refused.
    int hooked = 0, used = 0;
    vt::Status refused = vt::Status::Ok;
    // Events of five sites while they fit, then events of one site.
    for (int width : {vt::kMaxEventSites, 1}) {
        for (;;) {
            vt::Event& e = events[used];
            e = vt::Event{vt::HookPoint::CallSites, static_cast<uint8_t>(width), {}};
            for (int i = 0; i < width; ++i)
                e.sites[i] = vt::Fixed(sites[static_cast<size_t>(used * vt::kMaxEventSites + i)]);
            ++used;
            refused = vt::Subscribe(e, vt::EventList::Before, BeforeA);
            if (refused != vt::Status::Ok) break;
            hooked += width;
            EXPECT_FALSE(unchanged(e));
        }
        EXPECT_EQ(refused, vt::Status::ThunkSlotsUsedUp);
        // used was already raised for the refused event, so that event is at used - 1.
        const vt::Event& last = events[used - 1];
        EXPECT_TRUE(unchanged(last)) << "a refused event hooks none of its sites";
        EXPECT_EQ(last.beforeCount, 0);
        EXPECT_FALSE(last.hooked);
    }
    // The test has its process to itself (ctest runs every test so), so all 32 slots were free.
    EXPECT_EQ(hooked, 32) << "the one-site events take the slots the five-site ones left";
}

} // namespace
