// The places one step of start-up, or first-person mode, writes into the host: the one list that
// recognition reads before anything is installed and that the step then writes, so that a place
// recognition has not read is never written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/call_sites.h"
#include "kit/events.h"
#include "kit/place_record.h"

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

} // namespace vt
