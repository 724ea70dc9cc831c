// Every place of the game the plug-in writes, one record each (kit/place.h), kept for the session.
// Recognition registers the places of every list that start-up and first-person mode write, for the
// edition it recognises, having read each before anything is written; whoever writes a place takes its
// record from here. So every place is judged against what recognition read there, and the judgement
// of one place reads the records of the others (another plug-in's hook over a place may start on a
// place of the plug-in's own, just before it).
#pragma once

#include <cstdint>

#include "kit/place_record.h"

namespace vt {

// Room for every place start-up and first-person mode write, with some to spare for places a test
// registers of its own.
constexpr int kMostRegisteredPlaces = 160;

// `declaration` for the given edition's addresses, moved by the module base (kit/host_address.h),
// with the bytes applied where the declaration says them. A place whose site the edition lacks has
// `at` 0. Its reference is not read yet.
[[nodiscard]] Place BindPlace(const PlaceDeclaration& declaration, int edition);

// Reads the place's reference, as recognition does: only pages the process has readable, no
// protection changed. False when its extent cannot be read.
[[nodiscard]] bool ReadReference(Place& place);

// Forgets every record: recognition starts the session's records anew with it.
void ForgetPlaces();

// The record of `declaration` at `edition`'s addresses: the one registered for its extent, or a new one
// whose reference is read now (ReadReference). Null where the edition has no such place, or where a
// new place's extent cannot be read (`readable` then false).
Place* RegisterPlace(const PlaceDeclaration& declaration, int edition, bool* readable = nullptr);

// The same for the running edition.
Place* PlaceFor(const PlaceDeclaration& declaration);

// The byte that the registered place whose extent holds `address` should hold now (what applying made
// there while it is applied, else the game's): false where no registered place covers `address`.
bool ExpectedByteOfPlaceAt(uint32_t address, uint8_t& byte);

// The place whose write was refused last (its page's protection could not be lifted), as start-up names
// it when it stops: its extent's first byte (`at`); 0 when none was.
void NoteRefusedWrite(uint32_t at);
[[nodiscard]] uint32_t LastRefusedWrite();

} // namespace vt
