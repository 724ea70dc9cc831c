#include "sim/host/image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sim/host/os.h"
#include "sim/host/winapi.h"

namespace sim {

namespace {

// Spare room: code pieces and routine stubs, then host-side data objects.
constexpr uint32_t kCodeBegin = 0x961000; // 0x960000.. holds the routines named in map.h
constexpr uint32_t kCodeEnd = 0x9C0000;
constexpr uint32_t kDataBegin = 0x9C0000;
constexpr uint32_t kDataEnd = kImageEnd;

int g_edition = kEdition10;
bool g_laid = false; // the sections have their protections
uint32_t g_codeNext = kCodeBegin;
uint32_t g_dataNext = kDataBegin;

struct Layer {
    const char* name;
    int order;
    LayerFn fn;
    const char* file;
};
// Constructed on first use, because layers register from static objects in other files, possibly
// before this file's own globals are ready.
std::vector<Layer>& Layers() {
    static std::vector<Layer> layers;
    return layers;
}

// Who laid each byte (index into g_claimNames, 0 = nobody).
std::vector<uint16_t> g_owner;
// Only the pointers are kept, so a claimed name must outlive the image; string literals do.
std::vector<const char*> g_claimNames;

[[noreturn]] void Fail(const char* message, uint32_t address, const char* what) {
    std::fprintf(stderr, "host image: %s at 0x%X (%s)\n", message, address, what);
    std::abort();
}

} // namespace

// Where the host's code ends and its data begins follows from the places the plug-in reaches: every
// code site and host routine lies below 0x5F9000; the lowest host data the plug-in writes without
// changing a protection (the punch animation words of 1.1) at 0x5F9644; the character class table's
// entries on the page 0x5FA000; the host's field of view, which the host writes, at 0x5FBA54.
const Section kSections[6] = {
    {kLaidBegin, 0x5F9000, 0x20, "host code"},
    {0x5F9000, 0x5FA000, 0x04, "host data"},
    {0x5FA000, 0x5FB000, 0x02, "host read-only data: the character class table"},
    {0x5FB000, 0x960000, 0x04, "host data"},
    {0x960000, kCodeEnd, 0x20, "the simulator's routines and host code pieces"},
    {kDataBegin, kDataEnd, 0x04, "the simulator's host-side objects"},
};

namespace {

constexpr uint32_t kWritable = 0x04 | 0x40; // PAGE_READWRITE, PAGE_EXECUTE_READWRITE
constexpr uint32_t kPage = 0x1000;

bool Writable(uint32_t address, uint32_t size) {
    for (const Section& s : kSections)
        if (address < s.end && address + size > s.begin && (s.protection & kWritable) == 0) return false;
    return true;
}

// Writes into pages that are not writable the way another program of the process would: page by
// page, the protection lifted to execute-read-write, the bytes copied, the old protection back.
void WriteProtected(uint32_t address, const uint8_t* bytes, uint32_t size) {
    while (size > 0) {
        const uint32_t part = std::min(size, kPage - address % kPage);
        uint32_t old = 0;
        if (!ProtectPages(address, part, 0x40, &old)) Fail("cannot lift the protection", address, "Put");
        std::memcpy(At<void>(address), bytes, part);
        ProtectPages(address, part, old);
        address += part, bytes += part, size -= part;
    }
}

// The file name of a source path (the builds may see different folders).
const char* SourceName(const char* path) {
    // Both separators count: "sim/host/frame.cpp" and "sim\host\frame.cpp" give "frame.cpp". A
    // path without a separator is returned whole.
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}
} // namespace

int CompareSourceFiles(const char* a, const char* b) {
    return std::strcmp(SourceName(a), SourceName(b));
}

uint32_t Ed::operator()() const {
    return g_edition == kEdition11 ? v11 : v10;
}

int CurrentEdition() {
    return g_edition;
}

LayerRegistration::LayerRegistration(const char* name, int order, LayerFn fn, const char* file) {
    Layers().push_back({name, order, fn, file});
}

void LayHostImage(int edition) {
    if (!MapHostImage()) {
        std::fprintf(stderr, "host image: the range 0x%X..0x%X is not free\n", kImageBegin, kImageEnd);
        std::abort();
    }
    g_laid = false;
    ResetPageProtections();
    g_edition = edition;
    std::memset(At<void>(kLaidBegin), 0xCC, kImageEnd - kLaidBegin);
    g_owner.assign(kImageEnd - kImageBegin, 0);
    g_claimNames.assign(1, nullptr);
    g_codeNext = kCodeBegin;
    g_dataNext = kDataBegin;
    std::vector<Layer> layers = Layers();
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        if (a.order != b.order) return a.order < b.order;
        return CompareSourceFiles(a.file, b.file) < 0;
    });
    for (const Layer& l : layers)
        l.fn();
    RestoreHostProtections();
    g_laid = true;
}

void RestoreHostProtections() {
    for (const Section& s : kSections)
        if (!ProtectPages(s.begin, s.end - s.begin, s.protection)) Fail("cannot protect", s.begin, s.what);
}

// Only does the bookkeeping; the Put functions neither claim nor check ownership, so a layer
// claims its range first and then writes it.
void Claim(uint32_t address, uint32_t size, const char* what) {
    if (address < kLaidBegin || address + size > kImageEnd) Fail("outside the image", address, what);
    g_claimNames.push_back(what);
    const uint16_t id = static_cast<uint16_t>(g_claimNames.size() - 1);
    for (uint32_t a = address; a < address + size; ++a) {
        uint16_t& o = g_owner[a - kImageBegin];
        if (o != 0) {
            std::fprintf(stderr, "host image: %s overlaps %s\n", what, g_claimNames[o]);
            Fail("bytes laid twice", a, what);
        }
        o = id;
    }
}

uint32_t AllocCode(uint32_t size) {
    // Rounds up to 16 bytes: with the next free byte at 0x961005, the piece starts at 0x961010.
    // The room is reserved but not claimed; PlaceRoutine and EmitTableCall claim what they write
    // there.
    const uint32_t a = (g_codeNext + 15) & ~15u;
    if (a + size > kCodeEnd) Fail("no code room left", a, "AllocCode");
    g_codeNext = a + size;
    return a;
}

uint32_t AllocData(uint32_t size, uint32_t align) {
    // The mask works only when align is a power of two.
    const uint32_t a = (g_dataNext + align - 1) & ~(align - 1);
    if (a + size > kDataEnd) Fail("no data room left", a, "AllocData");
    g_dataNext = a + size;
    // Without this a new object would start out filled with 0xCC.
    std::memset(At<void>(a), 0, size);
    return a;
}

void Put(uint32_t address, const void* bytes, uint32_t size) {
    if (g_laid && !Writable(address, size))
        WriteProtected(address, static_cast<const uint8_t*>(bytes), size);
    else
        std::memcpy(At<void>(address), bytes, size);
}
void PutU8(uint32_t address, uint8_t v) {
    Put(address, &v, 1);
}
void PutU16(uint32_t address, uint16_t v) {
    Put(address, &v, 2);
}
void PutU32(uint32_t address, uint32_t v) {
    Put(address, &v, 4);
}
void PutF32(uint32_t address, float v) {
    Put(address, &v, 4);
}
uint8_t GetU8(uint32_t address) {
    return *At<uint8_t>(address);
}
uint16_t GetU16(uint32_t address) {
    uint16_t v;
    std::memcpy(&v, At<void>(address), 2);
    return v;
}
uint32_t GetU32(uint32_t address) {
    uint32_t v;
    std::memcpy(&v, At<void>(address), 4);
    return v;
}
float GetF32(uint32_t address) {
    float v;
    std::memcpy(&v, At<void>(address), 4);
    return v;
}

namespace {

struct Writer {
    uint32_t at;
    void Byte(uint8_t b) { PutU8(at++, b); }
    void Word(uint32_t w) {
        PutU32(at, w);
        at += 4;
    }
    void Rel32(uint8_t opcode, uint32_t target) {
        Byte(opcode);
        // The displacement counts from the end of the instruction, four bytes past the operand. A
        // jump at 0x961000 to 0x961100 stores 0x961100 - 0x961005 = 0xFB. Backward targets wrap
        // modulo 2^32, as the processor's own addition does.
        Word(target - (at + 4));
    }
    // mov ecx, [esp+disp8]
    void MovEcxStack(uint8_t disp) { Byte(0x8B), Byte(0x4C), Byte(0x24), Byte(disp); }
    // push dword [esp+disp8]
    void PushStack(uint8_t disp) { Byte(0xFF), Byte(0x74), Byte(0x24), Byte(disp); }
    // Copies the entry's own arguments onto the stack for the call: the last argument first. Each push
    // moves ESP by 4, so every argument is found at the same displacement.
    void PushArguments(int stackArgs, int skip) {
        // skip is 1 when the object comes first. For two arguments and an object, the last
        // argument lies at ESP+12, above the return address, the object and the first argument.
        // The displacement is a signed byte, so stackArgs + skip must not exceed 31.
        const uint8_t disp = static_cast<uint8_t>(4 * (stackArgs + skip));
        for (int i = 0; i < stackArgs; ++i)
            PushStack(disp);
    }
    // A cdecl caller removes the arguments itself, while a thiscall callee has already done so.
    // Neither instruction touches EAX or ST0, so the result passes through.
    void Epilogue(Conv conv, int stackArgs) {
        if (conv == Conv::Cdecl && stackArgs > 0)
            Byte(0x83), Byte(0xC4), Byte(static_cast<uint8_t>(4 * stackArgs));
        Byte(0xC3);
    }
};

// Must match the bytes Writer emits, four for the ECX load and four per push; otherwise the call
// in EmitCallSite would miss its site.
uint32_t PrologueSize(Conv conv, int stackArgs) {
    return (conv == Conv::Thiscall ? 4u : 0u) + 4u * stackArgs;
}
uint32_t EpilogueSize(Conv conv, int stackArgs) {
    return (conv == Conv::Cdecl && stackArgs > 0 ? 3u : 0u) + 1u;
}

} // namespace

// A jump leaves the stack and registers alone, so the function finds the arguments and return
// address as the host's caller left them.
void PlaceRoutine(uint32_t address, const void* fn, const char* name) {
    Claim(address, 5, name);
    Writer w{address};
    w.Rel32(0xE9, Addr(fn));
}

uint32_t PlaceRoutineAnywhere(const void* fn, const char* name) {
    const uint32_t a = AllocCode(5);
    PlaceRoutine(a, fn, name);
    return a;
}

uint32_t EmitCallSite(uint32_t site, uint32_t target, Conv conv, int stackArgs, const char* what) {
    // Counts back so that the call lands exactly on site. Four cdecl arguments put the entry 16
    // bytes before it, and 16 + 5 + 4 = 25 bytes are claimed.
    const uint32_t entry = site - PrologueSize(conv, stackArgs);
    Claim(entry, PrologueSize(conv, stackArgs) + 5 + EpilogueSize(conv, stackArgs), what);
    Writer w{entry};
    if (conv == Conv::Thiscall) w.MovEcxStack(4);
    w.PushArguments(stackArgs, conv == Conv::Thiscall ? 1 : 0);
    w.Rel32(0xE8, target);
    w.Epilogue(conv, stackArgs);
    return entry;
}

// The pointer is read from the table at each call, so a replaced entry takes effect the next time
// the piece runs. The piece has no fixed site and goes into the spare code room.
uint32_t EmitTableCall(uint32_t entry, Conv conv, int stackArgs, const char* what) {
    const uint32_t size = PrologueSize(conv, stackArgs) + 6 + EpilogueSize(conv, stackArgs);
    const uint32_t code = AllocCode(size);
    Claim(code, size, what);
    Writer w{code};
    if (conv == Conv::Thiscall) w.MovEcxStack(4);
    w.PushArguments(stackArgs, conv == Conv::Thiscall ? 1 : 0);
    w.Byte(0xFF), w.Byte(0x15), w.Word(entry); // call dword ptr [entry]
    w.Epilogue(conv, stackArgs);
    return code;
}

} // namespace sim
