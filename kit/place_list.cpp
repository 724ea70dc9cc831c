/*
 * Gives a PlaceList one indexed view whatever its form, so a caller can walk from 0 to PlaceCount
 * - 1 without knowing where the entries come from. PlaceAt hands back each declaration by value,
 * and the CallSites and JumpSites forms build theirs on demand.
 */
#include "kit/place_list.h"

namespace vt {

int PlaceCount(const PlaceList& list) {
    switch (list.form) {
    case PlaceList::Form::None:
        return 0;
    case PlaceList::Form::Declared:
        return list.count;
    case PlaceList::Form::CallSites:
    case PlaceList::Form::JumpSites:
        return list.sites->count;
    case PlaceList::Form::Event:
        return list.event->siteCount;
    }
    return 0;
}

// `index` must be below PlaceCount(list).
PlaceDeclaration PlaceAt(const PlaceList& list, int index) {
    switch (list.form) {
    case PlaceList::Form::None:
        break;
    case PlaceList::Form::Declared:
        return list.declared[index];
    case PlaceList::Form::CallSites:
        return CallSitePlace(list.sites->sites[index]);
    case PlaceList::Form::JumpSites:
        return JumpSitePlace(list.sites->sites[index]);
    case PlaceList::Form::Event:
        return PlaceOfSite(*list.event, index);
    }
    return {};
}

} // namespace vt
