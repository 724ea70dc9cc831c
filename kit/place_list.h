// The places one step of start-up, or first-person mode, writes into the host: the one list that
// recognition reads before anything is installed and that the step then writes, so that a place
// recognition has not read is never written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/call_sites.h"
#include "kit/events.h"
#include "kit/place.h"

namespace vt {

struct PlaceList {
    enum class Form : uint8_t { None, Declared, CallSites, JumpSites, Event };
    Form form = Form::None;
    const PlaceDeclaration* declared = nullptr; // Declared
    int count = 0;                              // Declared
    const SiteList* sites = nullptr;            // CallSites, JumpSites
    const Event* event = nullptr;               // Event
};

// A step that writes nothing into the host.
constexpr PlaceList NoPlaces() {
    return {};
}
template <size_t N> constexpr PlaceList DeclaredPlaces(const PlaceDeclaration (&declared)[N]) {
    return {PlaceList::Form::Declared, declared, static_cast<int>(N), nullptr, nullptr};
}
constexpr PlaceList DeclaredPlace(const PlaceDeclaration& declaration) {
    return {PlaceList::Form::Declared, &declaration, 1, nullptr, nullptr};
}
// Host call sites, each redirected to a handler.
constexpr PlaceList CallSitePlaces(const SiteList& sites) {
    return {PlaceList::Form::CallSites, nullptr, 0, &sites, nullptr};
}
// Host code sites, each jumped from.
constexpr PlaceList JumpSitePlaces(const SiteList& sites) {
    return {PlaceList::Form::JumpSites, nullptr, 0, &sites, nullptr};
}
// An event's hook points: its call sites or its table entry.
constexpr PlaceList EventPlaces(const Event& event) {
    return {PlaceList::Form::Event, nullptr, 0, nullptr, &event};
}

[[nodiscard]] int PlaceCount(const PlaceList& list);
[[nodiscard]] PlaceDeclaration PlaceAt(const PlaceList& list, int index);

// A 5-byte call of the host's at `site`.
constexpr PlaceDeclaration CallSitePlace(const HostAddress& site) {
    PlaceDeclaration p;
    p.site = site;
    p.length = 5;
    p.hostCount = 1;
    p.host[0] = 0xE8;
    return p;
}
// Five bytes of host code at `site` that a jump is written over; the host's bytes there are not known
// here.
constexpr PlaceDeclaration JumpSitePlace(const HostAddress& site) {
    PlaceDeclaration p;
    p.site = site;
    p.length = 5;
    return p;
}
// A function-pointer entry of a host table.
constexpr PlaceDeclaration TableEntryPlace(const HostAddress& entry) {
    PlaceDeclaration p;
    p.site = entry;
    p.kind = PlaceKind::Value;
    p.length = 4;
    return p;
}

} // namespace vt
