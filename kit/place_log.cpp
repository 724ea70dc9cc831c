/*
 * Turns a judgement into a single log line. LogRefusedPlace lets the first refusal of a record
 * through to LogJudgement, which words a hook itself and passes other verdicts to LogChangedBytes.
 */
#include "kit/place_log.h"

#include <cstdio>

#include "kit/log.h"

namespace vt {

namespace {

// Where a hook leads, as the log says it.
void WhereItGoes(const PlaceJudgement& j, char (&text)[kModuleNameLength + 32]) {
    // `text` is a reference to an array, so sizeof gives its full size and snprintf cuts a long
    // name to fit.
    if (j.leads == Destination::GameModule)
        std::snprintf(text, sizeof text, "the game's own code at 0x%08X",
                      static_cast<unsigned>(j.hook.target));
    else
        std::snprintf(text, sizeof text, "%s", j.module);
}

} // namespace

void LogChangedBytes(uint32_t at, const uint8_t* found, size_t count, const uint8_t* expected,
                     const char* consequence) {
    HexText foundText;
    FormatHex(found, count, foundText);
    if (expected == nullptr) {
        LogLine("at 0x%08X the game's code has %s, changed by another plug-in: %s", static_cast<unsigned>(at),
                foundText, consequence);
        return;
    }
    HexText expectedText;
    FormatHex(expected, count, expectedText);
    LogLine("at 0x%08X the game's code has %s where %s was, changed by another plug-in: %s",
            static_cast<unsigned>(at), foundText, expectedText, consequence);
}

void LogJudgement(uint32_t at, const PlaceJudgement& j, const char* consequence) {
    if (j.verdict != PlaceVerdict::Hooked) {
        // `j.expected` is an array inside the judgement and so never null: from here the line
        // shows both found and expected bytes.
        LogChangedBytes(at, j.found, j.length, j.expected, consequence);
        return;
    }
    HexText bytes;
    FormatHex(j.hook.bytes, j.hook.length, bytes);
    char leads[kModuleNameLength + 32];
    WhereItGoes(j, leads);
    const char* form = HookFormName(j.hook.form);
    // A hook need not start where the place does. A 5-byte one at 0x00401000 over a place at
    // 0x00401003 is logged with both addresses.
    if (j.hook.at == at)
        LogLine("at 0x%08X another plug-in's %s (%s) leads into %s: %s", static_cast<unsigned>(at), form,
                bytes, leads, consequence);
    else
        LogLine("at 0x%08X another plug-in's %s (%s) over 0x%08X leads into %s: %s",
                static_cast<unsigned>(j.hook.at), form, bytes, static_cast<unsigned>(at), leads, consequence);
}

void LogRefusedPlace(Place& place, const PlaceJudgement& judgement, const char* consequence) {
    if (place.refusalLogged) return;
    // The flag belongs to the record, not to the evidence, so a later refusal with other bytes
    // writes nothing while it stays set.
    place.refusalLogged = true;
    LogJudgement(place.at, judgement, consequence);
}

} // namespace vt
