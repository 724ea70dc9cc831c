// Reading and rewriting the text of "Vantorel.ini" line by line, on the caller's buffers: nothing is
// allocated and nothing depends on the C library's locale.
#include "settings/ini_text.h"

#include <cstdio>
#include <cstring>

namespace vt {

namespace {

// Kept in lower case because SameWord lowers only the text's side of the comparison; "[VANTOREL]"
// in the file still matches.
constexpr char kSectionName[] = "vantorel";

enum class LineKind : uint8_t { Blank, Comment, Section, KeyValue, Other };

// Half-open range of byte offsets into the whole text, so a span found while reading can be used
// as it stands to splice that text later.
struct Span {
    size_t begin = 0, end = 0;
    size_t Length() const { return end - begin; }
};

struct Line {
    size_t begin = 0; // first byte of the line
    size_t next = 0;  // first byte of the next line
    LineKind kind = LineKind::Blank;
    Span content; // trimmed
    Span name;    // key, or a section's name
    Span value;   // KeyValue: the value, trimmed, without a comment after it
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `word` must be in lower case already, and so must the names in kIniKeys, or nothing would match.
// The length is compared first, as `a` is not terminated.
bool SameWord(const char* a, size_t length, const char* word) {
    const size_t n = std::strlen(word);
    if (n != length) return false;
    for (size_t i = 0; i < n; ++i)
        if (Lower(a[i]) != word[i]) return false;
    return true;
}

// When nothing but spaces is left, the result is an empty span at `end`, which is still a valid
// place to put a value.
Span Trim(const char* t, size_t begin, size_t end) {
    while (begin < end && IsSpace(t[begin]))
        ++begin;
    while (end > begin && IsSpace(t[end - 1]))
        --end;
    return {begin, end};
}

// The mark has to be stepped over: left in, it would become part of the first line's key or
// section name and that line would not be recognised.
size_t TextStart(const char* t, size_t size) {
    return size >= 3 && static_cast<uint8_t>(t[0]) == 0xEF && static_cast<uint8_t>(t[1]) == 0xBB &&
                   static_cast<uint8_t>(t[2]) == 0xBF
               ? 3
               : 0;
}

// The line that starts at `at`; false past the end of the text.
bool ScanLine(const char* t, size_t size, size_t at, Line& line) {
    if (at >= size) return false;
    line = Line{};
    line.begin = at;
    size_t end = at;
    while (end < size && t[end] != '\n')
        ++end;
    // Past the LF, or the end of the text for a last line without one. It is always greater than
    // `at`, which keeps SurveyText's loop moving.
    line.next = end < size ? end + 1 : end;
    if (end > at && t[end - 1] == '\r') --end;
    line.content = Trim(t, at, end);
    const Span c = line.content;
    if (c.Length() == 0) return true;
    if (t[c.begin] == ';') {
        line.kind = LineKind::Comment;
        return true;
    }
    if (t[c.begin] == '[') {
        line.kind = t[c.end - 1] == ']' && c.Length() >= 2 ? LineKind::Section : LineKind::Other;
        if (line.kind == LineKind::Section) line.name = Trim(t, c.begin + 1, c.end - 1);
        return true;
    }
    const void* eq = std::memchr(t + c.begin, '=', c.Length());
    if (eq == nullptr) {
        line.kind = LineKind::Other;
        return true;
    }
    // The first '=' divides the line, so later ones belong to the value: "a = b = c" has the name
    // "a" and the value "b = c".
    const size_t at_eq = static_cast<size_t>(static_cast<const char*>(eq) - t);
    line.name = Trim(t, c.begin, at_eq);
    if (line.name.Length() == 0) {
        line.kind = LineKind::Other;
        return true;
    }
    size_t valueEnd = at_eq + 1;
    // The first ';' ends the value, as there is no quoting. For "0.3  ; note" the span covers just
    // "0.3", so a rewrite leaves the spaces and the note alone.
    while (valueEnd < c.end && t[valueEnd] != ';')
        ++valueEnd;
    line.value = Trim(t, at_eq + 1, valueEnd);
    line.kind = LineKind::KeyValue;
    return true;
}

// Callers pass at most 22, where each product on the way is still an exact double.
double Pow10(int e) {
    double p = 1.0;
    while (e-- > 0)
        p *= 10.0;
    return p;
}

// `key` must point into kIniKeys itself, as FindIniKey's result does; a copy of an entry would
// give a meaningless index.
size_t KeyIndex(const IniKey* key) {
    return static_cast<size_t>(key - kIniKeys);
}

// A key line's value, or why it is not one.
bool LineValue(const IniKey& key, const char* t, const Span& v, float& value, IniProblemKind& problem) {
    if (key.kind == IniValueKind::Switch) {
        if (SameWord(t + v.begin, v.Length(), "on"))
            value = 1.0f;
        else if (SameWord(t + v.begin, v.Length(), "off"))
            value = 0.0f;
        else {
            problem = IniProblemKind::NotSwitch;
            return false;
        }
        return true;
    }
    // `value` may already be set when the range check below fails, so the caller uses it only when
    // the result is true.
    if (!ReadIniNumber(t + v.begin, v.Length(), value)) {
        problem = IniProblemKind::NotNumber;
        return false;
    }
    if (!IniValueInRange(key, value)) {
        problem = IniProblemKind::OutOfRange;
        return false;
    }
    return true;
}

// What one pass over the text finds, per key and for the place new lines go.
struct Survey {
    // Starting from the defaults means that a key without a usable line is compared with its
    // default in WriteIniText, and is written only when it differs from that.
    IniSettingsBlock values = kIniDefaults;
    Line inUse[kIniKeyCount]; // the line whose value counts (its last usable one, else its last one)
    bool hasLine[kIniKeyCount] = {};
    bool usable[kIniKeyCount] = {};
    size_t insertAt = 0;    // where lines for keys without one go
    bool insertEnds = true; // insertAt is the end of a line, or the start of the text
};

void Report(IniProblemSink sink, void* context, IniProblemKind kind, int line, const IniKey* key,
            const char* t, const Span& text, int firstLine = 0) {
    // The problem's text points into `t` and the problem itself is a local, so a sink that wants
    // to keep either must copy it.
    if (sink == nullptr) return;
    const IniProblem p{kind, line, firstLine, key, t + text.begin, text.Length()};
    sink(p, context);
}

Survey SurveyText(const char* t, size_t size, IniProblemSink sink, void* context) {
    Survey s;
    int firstUsable[kIniKeyCount] = {};
    // True before any section header, which is what makes the [Vantorel] header optional.
    bool ours = true;
    bool oursSeen = false; // a line of the plug-in's part that insertAt follows
    size_t firstOtherSection = size;
    size_t at = TextStart(t, size);
    s.insertAt = at;
    int number = 0;
    for (Line line; ScanLine(t, size, at, line); at = line.next) {
        // Blank lines, comments and other sections' lines count too, so the number is the one a
        // text editor shows.
        ++number;
        switch (line.kind) {
        case LineKind::Blank:
        case LineKind::Comment:
            // In this switch `continue` skips the update of insertAt below and `break` reaches it.
            // Comments and blank lines skip it, so added keys go above those that trail the
            // plug-in's part.
            continue;
        case LineKind::Section:
            ours = SameWord(t + line.name.begin, line.name.Length(), kSectionName);
            if (!ours) {
                // Only the first foreign header is kept, for a text that has no line of the
                // plug-in's.
                if (firstOtherSection == size) firstOtherSection = line.begin;
                Report(sink, context, IniProblemKind::OtherSection, number, nullptr, t, line.name);
                continue;
            }
            break;
        case LineKind::Other:
            if (!ours) continue;
            Report(sink, context, IniProblemKind::NotKeyValue, number, nullptr, t, line.content);
            break;
        case LineKind::KeyValue: {
            if (!ours) continue;
            const IniKey* key = FindIniKey(t + line.name.begin, line.name.Length());
            if (key == nullptr) {
                Report(sink, context, IniProblemKind::UnknownKey, number, nullptr, t, line.name);
                break;
            }
            const size_t k = KeyIndex(key);
            float value = 0.0f;
            IniProblemKind problem = IniProblemKind::NotNumber;
            if (!LineValue(*key, t, line.value, value, problem)) {
                Report(sink, context, problem, number, key, t, line.value);
                // An unusable line stands in only until a usable one is found. With "head-bob =
                // 0.5" and then "head-bob = x", the value stays 0.5 and the first line stays the
                // one a save rewrites.
                if (!s.usable[k]) s.inUse[k] = line;
            } else {
                if (firstUsable[k] != 0)
                    Report(sink, context, IniProblemKind::Repeated, number, key, t, line.name,
                           firstUsable[k]);
                else
                    firstUsable[k] = number;
                s.values.*key->field = value;
                s.inUse[k] = line;
                s.usable[k] = true;
            }
            // Set for an unusable value too, so that a save corrects that line in place and does
            // not add a second one for the key.
            s.hasLine[k] = true;
            break;
        }
        }
        // A line of the plug-in's part: a section header of its own, a key or a line not understood.
        s.insertAt = line.next;
        // False only when the last line of the text has no LF; insertNew then has to end that line
        // first.
        s.insertEnds = line.next > line.begin && t[line.next - 1] == '\n';
        oursSeen = true;
    }
    // With no line of the plug-in's, new keys go before the first foreign header, since below it
    // they would be read as that section's. In "; note" LF "[Other]" that is offset 7. Without
    // such a header they go at the end.
    if (!oursSeen) {
        s.insertAt = firstOtherSection;
        s.insertEnds = true;
        if (firstOtherSection == size) {
            s.insertAt = size;
            s.insertEnds = size == TextStart(t, size) || t[size - 1] == '\n';
        }
    }
    return s;
}

// The line end the text uses (that of its first line), CR LF when it has none.
const char* LineEnd(const char* t, size_t size) {
    const void* lf = std::memchr(t, '\n', size);
    if (lf == nullptr) return "\r\n";
    const char* p = static_cast<const char*>(lf);
    // The test for `p > t` keeps a text that begins with LF from being read before its start.
    return p > t && p[-1] == '\r' ? "\r\n" : "\n";
}

// Appends to a bounded buffer; `ok` turns false once anything did not fit.
struct Out {
    char* out;
    size_t capacity;
    size_t length = 0;
    bool ok = true;
    void Put(const char* s, size_t n) {
        if (!ok || n > capacity - length) {
            ok = false;
            return;
        }
        std::memcpy(out + length, s, n);
        length += n;
    }
    void Put(const char* s) { Put(s, std::strlen(s)); }
};

void PutKeyLine(Out& o, const IniKey& key, float value, const char* eol) {
    char text[32];
    IniValueText(key, value, text, sizeof text);
    o.Put(key.name);
    o.Put(" = ");
    o.Put(text);
    o.Put(eol);
}

// Compares bits, as SavePending's memcmp in ini_file.cpp does, so both agree on what is a change;
// 0 and -0 count as different.
bool Differs(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) != 0;
}

// Use the returned pointer, not `out`, which stays unwritten for a switch. For vehicle-fov the
// text is "0, or 70 to 120".
const char* RangeText(const IniKey& key, char* out, size_t size) {
    if (key.kind == IniValueKind::Switch) return "on or off";
    char low[24], high[24];
    IniValueText(key, key.min, low, sizeof low);
    IniValueText(key, key.max, high, sizeof high);
    std::snprintf(out, size, "%s%s to %s", key.zeroAllowed ? "0, or " : "", low, high);
    return out;
}

} // namespace

const IniKey* FindIniKey(const char* name, size_t length) {
    for (const IniKey& key : kIniKeys)
        if (SameWord(name, length, key.name)) return &key;
    return nullptr;
}

// Collects the digits as an integer and the point as a power of ten, then scales once: "12.5e1"
// gives mantissa 125 and exponent -1 + 1 = 0, so 125. `value` is left alone when the result is
// false.
bool ReadIniNumber(const char* t, size_t n, float& value) {
    size_t i = 0;
    bool negative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    uint64_t mantissa = 0;
    int significant = 0, exponent = 0, digits = 0;
    bool dot = false;
    for (; i < n; ++i) {
        const char c = t[i];
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        ++digits;
        // Nineteen decimal digits always fit in 64 bits. Leading zeros are not counted, so "0.000"
        // followed by many digits loses none of its precision to them.
        if (significant < 19) {
            if (mantissa != 0 || c != '0') ++significant;
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            if (dot) --exponent;
        } else if (!dot) {
            ++exponent; // digits past what the mantissa holds only scale it
        }
    }
    if (digits == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (t[i] == '+' || t[i] == '-')) expNegative = t[i++] == '-';
        int e = 0, expDigits = 0;
        for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i, ++expDigits)
            if (e < 10000) e = e * 10 + (t[i] - '0');
        if (expDigits == 0) return false;
        exponent += expNegative ? -e : e;
    }
    // Anything left over refuses the whole text, so "0x10" and "1.5 m" are not read as 0 and 1.5.
    if (i != n) return false;
    double v = static_cast<double>(mantissa);
    // Powers of ten up to 1e22 are exact doubles, so each multiplication or division rounds once.
    while (exponent > 0 && v != 0.0 && v < 1e300) {
        const int e = exponent < 22 ? exponent : 22;
        v *= Pow10(e);
        exponent -= e;
    }
    while (exponent < 0 && v != 0.0) {
        const int e = -exponent < 22 ? -exponent : 22;
        v /= Pow10(e);
        exponent += e;
    }
    // The loop above stops at 1e300 with some exponent left. Zero is let through, so "0e999" is 0.
    if (exponent > 0 && v != 0.0) return false; // too large
    // The limit is the largest finite float, tested before the conversion because a double beyond
    // a float's range must not be cast to one. Written as a negation, it also refuses an infinity
    // from the last multiplication.
    if (!(v <= 3.4028234663852886e38)) return false;
    const float f = static_cast<float>(negative ? -v : v);
    value = f;
    return true;
}

void IniValueText(const IniKey& key, float value, char* out, size_t size) {
    if (key.kind == IniValueKind::Switch) {
        std::snprintf(out, size, "%s", value != 0.0f ? "on" : "off");
        return;
    }
    // Takes the fewest decimals that read back as the same float: 0.3f fails as "0" and passes as
    // "0.3", and 70 passes as "70" at once.
    for (int decimals = 0; decimals <= 9; ++decimals) {
        std::snprintf(out, size, "%.*f", decimals, static_cast<double>(value));
        for (char* c = out; *c != '\0'; ++c)
            if (*c == ',') *c = '.'; // whatever the C library's locale says
        float back = 0.0f;
        // Checked with the reader the file itself goes through, so what is written is what the
        // next read gives.
        if (ReadIniNumber(out, std::strlen(out), back) && !Differs(back, value)) return;
    }
    // Reached by values too small for nine decimals; nine significant digits are enough to tell
    // any two floats apart.
    std::snprintf(out, size, "%.9g", static_cast<double>(value));
}

IniSettingsBlock ReadIniText(const char* text, size_t size, IniProblemSink sink, void* context) {
    return SurveyText(text, size, sink, context).values;
}

void IniProblemText(const IniProblem& p, char* out, size_t size) {
    // The text is not terminated, so each format below limits it with a precision, which has to be
    // an int.
    const int n = static_cast<int>(p.textLength > 60 ? 60 : p.textLength);
    const char* cut = p.textLength > 60 ? "..." : "";
    char range[96];
    // SurveyText gives no key for NotKeyValue, UnknownKey and OtherSection, so only the other
    // kinds may use `p.key`.
    switch (p.kind) {
    case IniProblemKind::NotKeyValue:
        std::snprintf(out, size, "line %d: \"%.*s%s\" is not key = value; the line is ignored", p.line, n,
                      p.text, cut);
        return;
    case IniProblemKind::UnknownKey:
        std::snprintf(out, size, "line %d: unknown key \"%.*s%s\"; the line is ignored", p.line, n, p.text,
                      cut);
        return;
    case IniProblemKind::NotNumber:
        std::snprintf(out, size, "line %d: %s = \"%.*s%s\" is not a number; the line is ignored", p.line,
                      p.key->name, n, p.text, cut);
        return;
    case IniProblemKind::NotSwitch:
        std::snprintf(out, size, "line %d: %s = \"%.*s%s\" is neither on nor off; the line is ignored",
                      p.line, p.key->name, n, p.text, cut);
        return;
    case IniProblemKind::OutOfRange:
        std::snprintf(out, size, "line %d: %s = %.*s%s is out of range (%s); the line is ignored", p.line,
                      p.key->name, n, p.text, cut, RangeText(*p.key, range, sizeof range));
        return;
    case IniProblemKind::Repeated:
        std::snprintf(out, size, "line %d: %s was given on line %d already; the later value is used", p.line,
                      p.key->name, p.firstLine);
        return;
    case IniProblemKind::OtherSection:
        std::snprintf(out, size, "line %d: the section [%.*s%s] is not Vantorel's; its lines are ignored",
                      p.line, n, p.text, cut);
        return;
    }
}

// Walks the old text once from front to back, copying it and putting in replaced values and new
// lines on the way. `out` must not overlap `text`, which is read until the end.
size_t WriteIniText(const char* text, size_t size, const IniSettingsBlock& values, char* out,
                    size_t capacity) {
    Out o{out, capacity};
    const size_t start = TextStart(text, size);
    // Also true for a text that is only a byte-order mark, which is kept in front of the new
    // section.
    if (size == start) {
        o.Put(text, start);
        o.Put("[Vantorel]\r\n");
        for (const IniKey& key : kIniKeys)
            PutKeyLine(o, key, values.*key.field, "\r\n");
        return o.ok ? o.length : 0;
    }
    const Survey s = SurveyText(text, size, nullptr, nullptr);
    const char* eol = LineEnd(text, size);
    // The replacements, in the order of the text (each key has at most one).
    struct Replacement {
        Span value;
        size_t key;
    } replacements[kIniKeyCount];
    size_t count = 0;
    for (size_t k = 0; k < kIniKeyCount; ++k) {
        const IniKey& key = kIniKeys[k];
        // A line with an unusable value stays as the player wrote it while the key is at its
        // default: "head-bob = x" is not touched until headBob differs from 1.
        if (!s.hasLine[k] || !Differs(values.*key.field, s.values.*key.field)) continue;
        size_t i = count++;
        // Sorts by place in the text, since kIniKeys' order need not be the file's. copyTo only
        // goes forward: with a span behind `at`, `end - at` would wrap round.
        for (; i > 0 && replacements[i - 1].value.begin > s.inUse[k].value.begin; --i)
            replacements[i] = replacements[i - 1];
        replacements[i] = {s.inUse[k].value, k};
    }
    size_t at = 0;
    auto copyTo = [&](size_t end) {
        o.Put(text + at, end - at);
        at = end;
    };
    bool inserted = false;
    auto insertNew = [&]() {
        bool any = false;
        for (size_t k = 0; k < kIniKeyCount; ++k) {
            const IniKey& key = kIniKeys[k];
            if (s.hasLine[k] || !Differs(values.*key.field, s.values.*key.field)) continue;
            // Without this the first new key would run on from an unfinished last line. It is
            // needed once, as PutKeyLine ends its own lines.
            if (!any && !s.insertEnds) o.Put(eol);
            any = true;
            PutKeyLine(o, key, values.*key.field, eol);
        }
        inserted = true;
    };
    for (size_t r = 0; r < count; ++r) {
        const Replacement& rep = replacements[r];
        if (!inserted && s.insertAt <= rep.value.begin) {
            copyTo(s.insertAt);
            insertNew();
        }
        copyTo(rep.value.begin);
        char value[32];
        IniValueText(kIniKeys[rep.key], values.*kIniKeys[rep.key].field, value, sizeof value);
        // "key =" with nothing after it gets a space before the value.
        if (rep.value.Length() == 0 && rep.value.begin > 0 && text[rep.value.begin - 1] == '=') o.Put(" ");
        o.Put(value);
        // Skips the old value only; the rest of the line comes with the next copy. Changing 0.3 to
        // 0.5 turns "head-bob = 0.3  ; sway" into "head-bob = 0.5  ; sway".
        at = rep.value.end;
    }
    if (!inserted) {
        copyTo(s.insertAt);
        insertNew();
    }
    copyTo(size);
    // Zero can only mean that something did not fit, as a text that gets here is not empty. `out`
    // then holds a partial text that must not be saved.
    return o.ok ? o.length : 0;
}

} // namespace vt
