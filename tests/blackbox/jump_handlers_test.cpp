// The four jump handlers, executed through the host code around their sites in a host with the
// plug-in loaded: where the host resumes, and the registers, stack slot and flags it finds there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/host_call.h"
#include "sim/host/image.h"
#include "sim/host/session.h"
#include "sim/world/weapons.h"
#include "tests/reload_pairs.h"

namespace {

constexpr uint32_t kArithmeticFlags = 0x8D5; // OF SF ZF AF PF CF

// The flags the processor itself sets for `cmp a, b`.
uint32_t CompareFlags(uint32_t a, uint32_t b) {
    uint32_t flags;
    asm volatile("cmpl %2, %1\n\tpushfl\n\tpopl %0" : "=r"(flags) : "r"(a), "r"(b) : "cc");
    return flags & kArithmeticFlags;
}

struct PieceRun {
    int result;
    sim::RegisterSnapshot before, resume;
};

PieceRun RunPiece(uint32_t piece, int32_t id) {
    sim::Probes = {};
    PieceRun r{};
    r.result = vt::CallCdecl<int>(piece, id);
    EXPECT_GE(sim::Probes.count, 2);
    r.before = sim::Probes.hits[0];
    r.resume = sim::Probes.hits[1];
    return r;
}

// The handler leaves every register but EAX, ECX, EDX and the flags as the site had them.
void ExpectPreserved(const PieceRun& r, int32_t id) {
    EXPECT_EQ(r.resume.ebx, r.before.ebx) << id;
    EXPECT_EQ(r.resume.esi, r.before.esi) << id;
    EXPECT_EQ(r.resume.edi, r.before.edi) << id;
    EXPECT_EQ(r.resume.ebp, r.before.ebp) << id;
    EXPECT_EQ(r.resume.esp, r.before.esp) << id;
}

class JumpHandlers : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        session_ = std::make_unique<sim::Session>(GetParam());
        ASSERT_TRUE(session_->Loaded()) << session_->Error();
    }
    void TearDown() override { session_.reset(); }
    std::unique_ptr<sim::Session> session_;
};

TEST_P(JumpHandlers, SetReloadAnimationWritesTheStackSlot) {
    const uint32_t site = sim::kReloadSite();
    for (const reload_pairs::Pair& c : reload_pairs::kPairs) {
        const PieceRun r = RunPiece(sim::JumpPieces.reload, c.fire);
        EXPECT_EQ(r.resume.at, site + 0x1D) << c.fire;
        EXPECT_EQ(r.resume.stack14, static_cast<uint32_t>(c.reload)) << c.fire;
        EXPECT_EQ(r.resume.eax, static_cast<uint32_t>(c.fire));
        EXPECT_EQ(r.result, c.reload); // the host reads the slot at the resume address
        ExpectPreserved(r, c.fire);
    }
}

// The two grenade tests: an id of theirs resumes right after the covered bytes, any other where the
// host goes on without it. The start test reads the id from the frame slot, the throw test from EAX,
// which it keeps.
TEST_P(JumpHandlers, GrenadeTestsResumeByTheId) {
    struct Id {
        int32_t id;
        bool matched;
    };
    const struct {
        const char* what;
        uint32_t piece, site;
        uint32_t matchedAt, otherAt; // from the site
        bool keepsEax;
        std::vector<Id> ids;
    } kTests[] = {
        {"grenade start",
         sim::JumpPieces.grenadeStart,
         sim::kGrenadeStartSite(),
         6,
         0x62,
         false,
         {{55, true}, {223, true}, {224, false}, {56, false}, {0, false}}},
        {"grenade throw",
         sim::JumpPieces.grenadeThrow,
         sim::kGrenadeThrowSite(),
         5,
         0x3A,
         true,
         {{54, true}, {224, true}, {225, true}, {53, false}, {223, false}}},
    };
    for (const auto& t : kTests)
        for (const Id c : t.ids) {
            SCOPED_TRACE(std::string(t.what) + ", id " + std::to_string(c.id));
            const PieceRun r = RunPiece(t.piece, c.id);
            EXPECT_EQ(r.resume.at, t.site + (c.matched ? t.matchedAt : t.otherAt));
            if (t.keepsEax) {
                EXPECT_EQ(r.resume.eax, static_cast<uint32_t>(c.id));
            }
            EXPECT_EQ(r.result, c.matched ? 1 : 0);
            ExpectPreserved(r, c.id);
        }
}

TEST_P(JumpHandlers, BatHitTestLeavesTheHostsFlags) {
    const uint32_t site = sim::kBatHitSite();
    struct Case {
        int32_t id;
        bool matched;
        int hostHit; // what the host's own conditional jump makes of it
    };
    for (const Case c : {Case{227, true, 1}, Case{228, true, 1}, Case{48, false, 1}, Case{47, false, 1},
                         Case{49, false, 0}, Case{0, false, 0}, Case{229, false, 0}}) {
        const PieceRun r = RunPiece(sim::JumpPieces.batHit, c.id);
        ExpectPreserved(r, c.id);
        EXPECT_EQ(r.result, c.hostHit) << c.id;
        if (c.matched) {
            EXPECT_EQ(r.resume.at, site + 0x1B) << c.id;
            EXPECT_EQ(r.resume.eax, static_cast<uint32_t>(c.id));
            continue;
        }
        const uint32_t eax = static_cast<uint32_t>(c.id) - 47;
        EXPECT_EQ(r.resume.at, site + 6) << c.id;
        EXPECT_EQ(r.resume.eax, eax) << c.id;
        EXPECT_EQ(r.resume.eflags & kArithmeticFlags, CompareFlags(eax, 1)) << c.id;
        EXPECT_EQ(r.resume.eflags & ~kArithmeticFlags, r.before.eflags & ~kArithmeticFlags) << c.id;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, JumpHandlers, ::testing::Values(sim::kEdition10, sim::kEdition11));

// The host code around the sites as the host runs it without the plug-in: its own ids only.
TEST(HostJumpSites, WithoutThePlugInOnlyHostIdsMatch) {
    for (int edition : {sim::kEdition10, sim::kEdition11}) {
        sim::LayHostImage(edition);
        EXPECT_EQ(vt::CallCdecl<int>(sim::JumpPieces.reload, 49), 57);
        EXPECT_EQ(vt::CallCdecl<int>(sim::JumpPieces.reload, 50), 58);
        EXPECT_EQ(vt::CallCdecl<int>(sim::JumpPieces.reload, 213), 173);
        EXPECT_EQ(vt::CallCdecl<int>(sim::JumpPieces.grenadeStart, 55), 1);
        EXPECT_EQ(vt::CallCdecl<int>(sim::JumpPieces.grenadeStart, 223), 0);
        EXPECT_EQ(vt::CallCdecl<int>(sim::JumpPieces.grenadeThrow, 54), 1);
        EXPECT_EQ(vt::CallCdecl<int>(sim::JumpPieces.grenadeThrow, 224), 0);
        EXPECT_EQ(vt::CallCdecl<int>(sim::JumpPieces.batHit, 48), 1);
        EXPECT_EQ(vt::CallCdecl<int>(sim::JumpPieces.batHit, 227), 0);
    }
}

} // namespace
