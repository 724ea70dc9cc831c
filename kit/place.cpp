#include "kit/place.h"

#include <cstring>

#include "kit/other_plugins.h"
#include "kit/patch.h"

namespace vt {

namespace {

// The most places one call applies or reverts (first-person mode's are the most).
constexpr int kMostPlaces = 32;

using Extent = uint8_t[kLongestPlace];

void* AsPointer(uint32_t address) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

// A plain read, as every read of the host's (kit/host_call.h): recognition has read every place, with
// the process's leave, before any place is bound.
void ReadExtent(const Place& p, Extent& now) {
    std::memcpy(now, reinterpret_cast<const void*>(static_cast<uintptr_t>(p.at)), p.length);
}

// What applying makes of the extent when `base` is there: `base` with the applied bytes over it.
void AppliedOver(const Place& p, const uint8_t* base, Extent& image) {
    std::memcpy(image, base, p.length);
    std::memcpy(image + p.applyAt, p.apply, p.applyCount);
}

// The extent holds exactly what applying made of what it found.
bool HoldsWhatApplyingMade(const Place& p, const Extent& now) {
    Extent image;
    AppliedOver(p, p.found, image);
    return std::memcmp(now, image, p.length) == 0;
}

bool RestAsFound(const Place& p, const Extent& now) {
    for (int i = p.hostCount; i < p.length; ++i)
        if ((i < p.applyAt || i >= p.applyAt + p.applyCount) && now[i] != p.found[i]) return false;
    return true;
}

bool HostBytesIn(const Place& p, const Extent& now) {
    return std::memcmp(now, p.host, p.hostCount) == 0;
}

bool AppliedBytesIn(const Place& p, const Extent& now) {
    if (std::memcmp(now + p.applyAt, p.apply, p.applyCount) != 0) return false;
    for (int i = 0; i < p.hostCount; ++i)
        if ((i < p.applyAt || i >= p.applyAt + p.applyCount) && now[i] != p.host[i]) return false;
    return true;
}

// Another plug-in's call or jump over the place: for a place of which no byte is known, one that
// starts at its first byte (or, where the place says so, anywhere over it); else anywhere over it,
// which explains bytes that are not the host's.
bool Covering(const Place& p, ForeignCode& foreign) {
    if (p.hostCount == 0 && !p.coverAnywhere) return ForeignCodeAt(p.at, foreign);
    return FindForeignCode(p.at, p.length, foreign);
}

void WriteData(uint32_t at, const uint8_t* bytes, size_t count) {
    std::memcpy(AsPointer(at), bytes, count);
}

} // namespace

Place BindPlace(const PlaceDeclaration& declaration, int edition) {
    Place p;
    const uint32_t site = TranslateNominal(SelectFor(declaration.site, edition));
    if (site == 0) return p;
    p.at = site + static_cast<uint32_t>(static_cast<int32_t>(declaration.from));
    p.kind = declaration.kind;
    p.length = declaration.length;
    p.hostCount = declaration.hostCount;
    p.applyAt = static_cast<uint8_t>(-declaration.from);
    p.appliedHolds = declaration.appliedHolds;
    p.coverAnywhere = declaration.coverAnywhere;
    std::memcpy(p.host, declaration.host, sizeof p.host);
    switch (declaration.apply) {
    case ApplyKind::Later:
        break;
    case ApplyKind::Bytes:
        SetApplied(p, declaration.bytes, declaration.applyCount);
        break;
    case ApplyKind::Jump:
        SetAppliedJump(p, TranslateNominal(SelectFor(declaration.target, edition)));
        break;
    case ApplyKind::F32:
        SetApplied(p, &declaration.value, sizeof declaration.value);
        break;
    case ApplyKind::Address: {
        const uint32_t value = TranslateNominal(SelectFor(declaration.target, edition));
        SetApplied(p, &value, sizeof value);
        break;
    }
    }
    return p;
}

Place BindPlace(const PlaceDeclaration& declaration) {
    return BindPlace(declaration, HostVersion());
}

void SetApplied(Place& place, const void* bytes, uint8_t count) {
    place.applyCount = count;
    std::memcpy(place.apply, bytes, count);
}

void SetAppliedCall(Place& place, uint32_t target) {
    const RelativeCode code = RelativeBytes(place.Site(), kCallOpcode, target);
    SetApplied(place, code.bytes, sizeof code.bytes);
}

void SetAppliedJump(Place& place, uint32_t target) {
    const RelativeCode code = RelativeBytes(place.Site(), kJumpOpcode, target);
    SetApplied(place, code.bytes, sizeof code.bytes);
}

PlaceVerdict CheckPlace(const Place& place) {
    Extent now;
    if (place.at == 0) return PlaceVerdict::Holds;
    ReadExtent(place, now);
    switch (place.kind) {
    case PlaceKind::Data:
        return PlaceVerdict::Holds;
    case PlaceKind::Value:
        return HostBytesIn(place, now) ? PlaceVerdict::Holds : PlaceVerdict::Changed;
    case PlaceKind::Code:
        break;
    }
    // Bytes of the extent that are neither known here nor applied were the host's when the place was
    // last applied: they must be so still (another plug-in's code there otherwise).
    const bool restAsFound = !place.foundKnown || RestAsFound(place, now);
    if (place.hostCount > 0 && restAsFound &&
        (HostBytesIn(place, now) || (place.appliedHolds && AppliedBytesIn(place, now))))
        return PlaceVerdict::Holds;
    if (ForeignCode foreign{}; Covering(place, foreign)) return PlaceVerdict::Covered;
    return place.hostCount > 0 || !restAsFound ? PlaceVerdict::Changed : PlaceVerdict::Holds;
}

bool HoldsHostBytes(const Place& place) {
    Extent now;
    if (place.at == 0) return false;
    ReadExtent(place, now);
    return HostBytesIn(place, now);
}

bool HoldsAppliedBytes(const Place& place) {
    Extent now;
    if (place.at == 0) return false;
    ReadExtent(place, now);
    return AppliedBytesIn(place, now);
}

Status ApplyPlaces(Place* places, int count) {
    if (count > kMostPlaces)
        return FirstFailure(ApplyPlaces(places, kMostPlaces),
                            ApplyPlaces(places + kMostPlaces, count - kMostPlaces));
    CodeRun runs[kMostPlaces];
    Place* written[kMostPlaces];
    int runCount = 0;
    for (int i = 0; i < count; ++i) {
        Place& p = places[i];
        Extent now;
        if (p.at == 0) continue;
        ReadExtent(p, now);
        // Bytes the plug-in applied that came back after it left the place are its own, not found.
        if (!(p.state == PlaceState::Left && HoldsWhatApplyingMade(p, now)))
            std::memcpy(p.found, now, p.length);
        p.foundKnown = true;
        if (p.kind == PlaceKind::Data) {
            WriteData(p.Site(), p.apply, p.applyCount);
            p.state = PlaceState::Applied;
            continue;
        }
        runs[runCount] = {p.Site(), p.apply, p.applyCount, Status::Ok};
        written[runCount++] = &p;
    }
    const Status result = WriteRuns(runs, runCount);
    for (int i = 0; i < runCount; ++i)
        if (runs[i].result == Status::Ok) written[i]->state = PlaceState::Applied;
    return result;
}

Status ApplyPlace(Place& place) {
    return ApplyPlaces(&place, 1);
}

Status RevertPlaces(Place* places, int count, const char* consequence) {
    if (count > kMostPlaces)
        return FirstFailure(RevertPlaces(places, kMostPlaces, consequence),
                            RevertPlaces(places + kMostPlaces, count - kMostPlaces, consequence));
    CodeRun runs[kMostPlaces];
    Place* written[kMostPlaces];
    int runCount = 0;
    for (int i = 0; i < count; ++i) {
        Place& p = places[i];
        if (p.at == 0 || p.state != PlaceState::Applied) continue;
        if (p.kind == PlaceKind::Data) {
            WriteData(p.at, p.found, p.length);
            p.state = PlaceState::Reverted;
            continue;
        }
        Extent now;
        ReadExtent(p, now);
        if (!HoldsWhatApplyingMade(p, now)) {
            p.state = PlaceState::Left;
            if (!p.leftLogged) {
                p.leftLogged = true;
                Extent image;
                AppliedOver(p, p.found, image);
                LogChangedPlace(p.at, p.length, image, p.length, consequence);
            }
            continue;
        }
        runs[runCount] = {p.Site(), p.found + p.applyAt, p.applyCount, Status::Ok};
        written[runCount++] = &p;
    }
    const Status result = WriteRuns(runs, runCount);
    for (int i = 0; i < runCount; ++i)
        if (runs[i].result == Status::Ok) written[i]->state = PlaceState::Reverted;
    return result;
}

Status RevertPlace(Place& place, const char* consequence) {
    return RevertPlaces(&place, 1, consequence);
}

bool GiveBackOwnBytes(Place* places, int count) {
    bool left = false;
    for (int i = 0; i < count; ++i) {
        Place& p = places[i];
        Extent now;
        if (p.at == 0 || p.state != PlaceState::Left) continue;
        ReadExtent(p, now);
        if (std::memcmp(now, p.found, p.length) == 0) {
            p.state = PlaceState::Reverted; // another plug-in gave back what the plug-in had found
        } else if (HoldsWhatApplyingMade(p, now) &&
                   WriteBytes(p.Site(), p.found + p.applyAt, p.applyCount) == Status::Ok) {
            p.state = PlaceState::Reverted;
        } else {
            left = true;
        }
    }
    return left;
}

HeldPlace WhoHolds(const Place& place) {
    HeldPlace held;
    held.at = place.at;
    if (ForeignCode foreign{}; Covering(place, foreign) && !ModuleNameOf(foreign.target, held.module))
        held.module[0] = '\0';
    return held;
}

void LogRefusedPlace(Place& place, const char* consequence) {
    if (place.refusalLogged) return;
    place.refusalLogged = true;
    if (ForeignCode foreign{}; Covering(place, foreign)) {
        LogForeignCode(place.at, foreign, consequence);
        return;
    }
    LogChangedPlace(place.at, place.length, place.hostCount > 0 ? place.host : nullptr, place.hostCount,
                    consequence);
}

} // namespace vt
