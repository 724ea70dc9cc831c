#include "kit/place.h"

#include <algorithm>
#include <cstring>

#include "kit/log.h"
#include "kit/patch.h"
#include "kit/place_log.h"
#include "kit/readable.h"

namespace vt {

namespace {

// The most places one call applies or reverts (first-person mode's are the most).
constexpr int kMostPlaces = 32;

constexpr int kAt = kWindowAt;

using Extent = uint8_t[kLongestPlace];
using Window = uint8_t[kLongestWindow];

const char* StateName(PlaceState state) {
    switch (state) {
    case PlaceState::Reverted:
        return "reverted";
    case PlaceState::Applied:
        return "applied";
    case PlaceState::Left:
        return "left to another plug-in";
    }
    return "in no state";
}

// A move the state diagram of kit/place.h does not have: a fault of the plug-in's own, which must not
// go on writing into the game.
[[noreturn]] void RefuseMove(const Place& p, const char* move) {
    LogLine("Vantorel stopped the game: a place at 0x%08X was to be %s while %s (a fault of Vantorel's, "
            "please report it)",
            static_cast<unsigned>(p.at), move, StateName(p.state));
    __builtin_trap();
}

void MoveTo(Place& p, PlaceState state) {
    p.state = state;
    p.judgedValid = false;
}

// The extent as it stands, read plainly (recognition has read it, with the process's leave).
void ReadExtent(const Place& p, Extent& now) {
    std::memcpy(now, AsPointer(p.at), p.length);
}

// The window as it stands: the bytes recognition could read, plainly; the others as the reference
// has them.
void ReadWindow(const Place& p, Window& now) {
    std::memcpy(now, p.reference, sizeof now);
    std::memcpy(now + p.windowFrom, AsPointer(p.WindowAddress() + p.windowFrom), p.windowTo - p.windowFrom);
}

// What applying makes of the extent when `base` is there: `base` with the applied bytes over it.
void AppliedOver(const Place& p, const uint8_t* base, Extent& image) {
    std::memcpy(image, base, p.length);
    std::memcpy(image + p.applyAt, p.apply, p.applyCount);
}

// The game's bytes over the extent: those known here, and for the rest what recognition read.
void GameExtent(const Place& p, Extent& game) {
    std::memcpy(game, p.reference + kAt, p.length);
    std::memcpy(game, p.host, p.hostCount);
}

// What the extent should hold: while applied, what applying made of what it found; else the game's.
void ExpectedExtent(const Place& p, Extent& expected) {
    if (p.state == PlaceState::Applied) {
        AppliedOver(p, p.found, expected);
        return;
    }
    GameExtent(p, expected);
}

bool HoldsWhatApplyingMade(const Place& p, const Extent& now) {
    Extent image;
    AppliedOver(p, p.found, image);
    return std::memcmp(now, image, p.length) == 0;
}

// Bytes of the reference a hook stood on when recognition read them: not the game's. The game's bytes
// known here are always the game's.
bool NotGame(const Place& p, int i) {
    if (i >= kAt && i - kAt < p.hostCount) return false;
    return (p.notGame & WindowBit(i)) != 0;
}

bool OutOfTheGame(Destination d) {
    return d == Destination::OtherModule || d == Destination::NoModule;
}

// A hook that may explain what stands at the place, and how well it does.
struct Candidate {
    Hook hook;
    Destination leads = Destination::Nowhere;
    int score = 0;            // the bytes it covers that are not what the place should hold
    bool startsOnOne = false; // its first byte is one of them
    int index = 0;            // its first byte in the window
};

bool Better(const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.startsOnOne != b.startsOnOne) return a.startsOnOne;
    return a.index < b.index;
}

// The judgement of a place of code over the window `now` (see PlaceKind::Code and
// PlaceDeclaration::valueInstruction for what is another plug-in's).
PlaceJudgement JudgeCode(const Place& p, const Window& now) {
    PlaceJudgement j;
    j.length = p.length;
    std::memcpy(j.found, now + kAt, p.length);
    ExpectedExtent(p, j.expected);
    const bool applied = p.state == PlaceState::Applied;
    const int end = p.ExtentEnd();

    // The place may hold its game bytes or, where allowed, the plug-in's own over them: the bytes that
    // are neither are those of whichever of the two it is nearer.
    Extent own;
    const bool ownAllowed = !applied && p.appliedHolds;
    if (ownAllowed) AppliedOver(p, j.expected, own);
    int offExpected = 0, offOwn = 0;
    for (int i = 0; i < p.length; ++i) {
        if (!applied && NotGame(p, kAt + i)) continue;
        offExpected += now[kAt + i] != j.expected[i] ? 1 : 0;
        offOwn += ownAllowed && now[kAt + i] != own[i] ? 1 : 0;
    }
    const uint8_t* image = ownAllowed && offOwn < offExpected ? own : j.expected;
    bool off[kLongestWindow] = {};
    for (int i = 0; i < p.length; ++i)
        off[kAt + i] = !(!applied && NotGame(p, kAt + i)) && now[kAt + i] != image[i];
    // A byte before the place that is not what recognition read there was changed since, unless it is
    // another of the plug-in's own places, as that one stands now.
    for (int i = p.windowFrom; i < kAt; ++i) {
        if (NotGame(p, i) || now[i] == p.reference[i]) continue;
        uint8_t expected = 0;
        const uint32_t address = p.WindowAddress() + static_cast<uint32_t>(i);
        off[i] = !(ExpectedByteOfPlaceAt(address, expected) && expected == now[i]);
    }
    const bool holdsBytes = std::none_of(off + kAt, off + end, [](bool b) { return b; });

    Candidate best;
    bool found = false;
    for (int i = p.windowFrom; i < end; ++i) {
        Candidate c;
        c.index = i;
        if (!DecodeHook(p.WindowAddress() + static_cast<uint32_t>(i), now + i, p.windowTo - i, c.hook))
            continue;
        const int last = std::min(i + static_cast<int>(c.hook.length), end);
        if (last <= kAt) continue; // it ends before the place
        // A hook starts on a byte someone changed, on one the game's bytes are not known for, or
        // where the place itself has one (the plug-in's own jump, whose bytes another took over).
        Hook imageHook;
        const bool startOk = off[i] || NotGame(p, i) ||
                             (i >= kAt && DecodeHook(c.hook.at, image + (i - kAt), end - i, imageHook));
        if (!startOk) continue;
        int changed = 0, unknown = 0;
        for (int k = std::max(i, static_cast<int>(p.windowFrom)); k < last; ++k) {
            changed += off[k] ? 1 : 0;
            unknown += k >= kAt && !applied && NotGame(p, k) ? 1 : 0;
        }
        if (changed == 0 && unknown == 0) continue;
        // A hook on bytes not known here: at a value's instruction any that starts at its first byte
        // (no game code can stand there), else one that leads out of the game's module, starting at
        // the first byte, or anywhere from four bytes before a value's instruction.
        if (changed == 0 && !(i == kAt || p.valueInstruction)) continue;
        c.leads = WhereItLeads(c.hook.target);
        if (c.leads == Destination::Nowhere) continue;
        if (changed == 0 && !(p.valueInstruction && i == kAt) && !OutOfTheGame(c.leads)) continue;
        c.startsOnOne = off[i] || NotGame(p, i);
        // Where the place's own jump or call stands with one byte of it changed, that is the jump
        // damaged, bytes that are not the place's, no one's hook; another plug-in's jump written over
        // it has a displacement of its own (or leads out of the game's module).
        if (!c.startsOnOne && changed < 2 && !OutOfTheGame(c.leads)) continue;
        c.score = changed + unknown;
        if (!found || Better(c, best)) best = c;
        found = true;
    }
    if (found) {
        j.verdict = PlaceVerdict::Hooked;
        j.hook = best.hook;
        j.leads = best.leads;
        const int last = best.index + best.hook.length;
        j.explainsAll = true;
        for (int k = kAt; k < end; ++k)
            if (off[k] && (k < best.index || k >= last)) j.explainsAll = false;
        if (j.leads == Destination::GameModule)
            j.module[0] = '\0';
        else
            ModuleNameOf(j.hook.target, j.module);
        return j;
    }
    j.verdict = holdsBytes ? PlaceVerdict::Holds : PlaceVerdict::Changed;
    return j;
}

PlaceJudgement JudgeWindow(const Place& p, const Window& now) {
    // A place left to another plug-in that holds the plug-in's own bytes again (giving them back was
    // refused: its page could not be made writable) holds the plug-in's own bytes, no one else's.
    Extent applied;
    AppliedOver(p, p.found, applied);
    const bool ownAgain = p.state == PlaceState::Left && std::memcmp(now + kAt, applied, p.length) == 0;
    if (p.kind == PlaceKind::Code && !ownAgain) return JudgeCode(p, now);
    PlaceJudgement j;
    j.length = p.length;
    std::memcpy(j.found, now + kAt, p.length);
    ExpectedExtent(p, j.expected);
    if (p.kind == PlaceKind::Value && !ownAgain && std::memcmp(now + kAt, p.host, p.hostCount) != 0)
        j.verdict = PlaceVerdict::Changed;
    return j;
}

void WriteData(uint32_t at, const uint8_t* bytes, size_t count) {
    std::memcpy(AsPointer(at), bytes, count);
}

} // namespace

const PlaceJudgement& Judge(Place& place) {
    if (place.at == 0 || place.kind == PlaceKind::Data) {
        place.judged = PlaceJudgement{};
        place.judged.length = place.length;
        return place.judged;
    }
    if (!place.referenceRead) {
        // A place no recognition read (a test's, or one registered late): what stands there now is
        // taken for what recognition would have read.
        if (!ReadReference(place)) ReadExtent(place, *reinterpret_cast<Extent*>(place.reference + kAt));
    }
    Window now;
    ReadWindow(place, now);
    if (place.judgedValid && std::memcmp(now, place.judgedWindow, sizeof now) == 0) return place.judged;
    // The first judgement after recognition read the place tells the bytes another plug-in's hook
    // stood on then; every later one takes the rest of what recognition read for the game's.
    const bool first = !place.judgedValid && place.state == PlaceState::Reverted && place.notGame != 0 &&
                       std::memcmp(now, place.reference, sizeof now) == 0;
    place.judged = JudgeWindow(place, now);
    if (first) {
        place.notGame = 0;
        if (place.judged.verdict == PlaceVerdict::Hooked) {
            const int from = static_cast<int>(place.judged.hook.at - place.WindowAddress());
            for (int i = std::max(from, 0); i < from + place.judged.hook.length && i < place.ExtentEnd(); ++i)
                place.notGame |= WindowBit(i);
        }
    }
    std::memcpy(place.judgedWindow, now, sizeof now);
    place.judgedValid = true;
    return place.judged;
}

Status ApplyPlaces(Place* const* places, int count) {
    if (count > kMostPlaces)
        return FirstFailure(ApplyPlaces(places, kMostPlaces),
                            ApplyPlaces(places + kMostPlaces, count - kMostPlaces));
    CodeRun runs[kMostPlaces];
    Place* written[kMostPlaces];
    Extent foundNow[kMostPlaces];
    int runCount = 0;
    for (int i = 0; i < count; ++i) {
        Place* p = places[i];
        if (p == nullptr || p->at == 0) continue;
        if (p->state != PlaceState::Reverted) RefuseMove(*p, "applied");
        if (p->kind == PlaceKind::Data) {
            ReadExtent(*p, p->found);
            WriteData(p->Site(), p->apply, p->applyCount);
            MoveTo(*p, PlaceState::Applied);
            continue;
        }
        ReadExtent(*p, foundNow[runCount]);
        runs[runCount] = {p->Site(), p->apply, p->applyCount, Status::Ok};
        written[runCount++] = p;
    }
    const Status result = WriteRuns(runs, runCount);
    bool noted = false; // the first place of the batch not written is the one named
    for (int i = 0; i < runCount; ++i) {
        Place& p = *written[i];
        if (runs[i].result != Status::Ok) {
            if (!noted) NoteRefusedWrite(p.at);
            noted = true;
            continue;
        }
        // What it found is what it gives back; bytes the game's were not known for are known now.
        std::memcpy(p.found, foundNow[i], p.length);
        for (int k = p.hostCount; k < p.length; ++k)
            if ((p.notGame & WindowBit(kAt + k)) != 0) p.reference[kAt + k] = p.found[k];
        for (int k = kAt; k < p.ExtentEnd(); ++k)
            p.notGame &= ~WindowBit(k);
        MoveTo(p, PlaceState::Applied);
    }
    return result;
}

Status ApplyPlace(Place& place) {
    Place* one = &place;
    return ApplyPlaces(&one, 1);
}

Status RevertPlaces(Place* const* places, int count, const char* consequence) {
    if (count > kMostPlaces)
        return FirstFailure(RevertPlaces(places, kMostPlaces, consequence),
                            RevertPlaces(places + kMostPlaces, count - kMostPlaces, consequence));
    CodeRun runs[kMostPlaces];
    Place* written[kMostPlaces];
    int runCount = 0;
    for (int i = 0; i < count; ++i) {
        Place* p = places[i];
        if (p == nullptr || p->at == 0) continue;
        if (p->state != PlaceState::Applied) RefuseMove(*p, "reverted");
        if (p->kind == PlaceKind::Data) {
            WriteData(p->at, p->found, p->length);
            MoveTo(*p, PlaceState::Reverted);
            continue;
        }
        Extent now;
        ReadExtent(*p, now);
        if (!HoldsWhatApplyingMade(*p, now)) {
            const PlaceJudgement& judgement = Judge(*p);
            if (!p->leftLogged) {
                p->leftLogged = true;
                LogJudgement(p->at, judgement, consequence);
            }
            MoveTo(*p, PlaceState::Left);
            continue;
        }
        runs[runCount] = {p->Site(), p->found + p->applyAt, p->applyCount, Status::Ok};
        written[runCount++] = p;
    }
    const Status result = WriteRuns(runs, runCount);
    bool noted = false;
    for (int i = 0; i < runCount; ++i) {
        if (runs[i].result == Status::Ok) {
            MoveTo(*written[i], PlaceState::Reverted);
        } else {
            if (!noted) NoteRefusedWrite(written[i]->at);
            noted = true;
        }
    }
    return result;
}

Status RevertPlace(Place& place, const char* consequence) {
    Place* one = &place;
    return RevertPlaces(&one, 1, consequence);
}

bool GiveBack(Place& place) {
    if (place.at == 0) return true;
    if (place.state != PlaceState::Left) RefuseMove(place, "given back");
    Extent now, game;
    ReadExtent(place, now);
    GameExtent(place, game);
    bool gameBytes = true;
    for (int i = 0; i < place.length; ++i)
        gameBytes = gameBytes && (NotGame(place, kAt + i) || now[i] == game[i]);
    if (std::memcmp(now, place.found, place.length) == 0 || gameBytes) {
        MoveTo(place, PlaceState::Reverted); // another plug-in gave back what the plug-in had found
        return true;
    }
    if (!HoldsWhatApplyingMade(place, now)) return false;
    CodeRun run{place.Site(), place.found + place.applyAt, place.applyCount, Status::Ok};
    if (WriteRuns(&run, 1) != Status::Ok) {
        NoteRefusedWrite(place.at);
        return false;
    }
    MoveTo(place, PlaceState::Reverted);
    return true;
}

HeldPlace HolderOf(const Place& place, const PlaceJudgement& judgement) {
    HeldPlace held;
    held.at = place.at;
    if (judgement.verdict == PlaceVerdict::Hooked && judgement.leads == Destination::OtherModule)
        std::memcpy(held.module, judgement.module, sizeof held.module);
    if (std::strcmp(held.module, "another module") == 0) held.module[0] = '\0';
    return held;
}

} // namespace vt
