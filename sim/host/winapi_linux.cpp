// Stand-ins for the Windows API functions the plug-in imports, with their Windows names, signatures
// and calling convention. The executable exports them, so the plug-in's undefined references bind
// to them when it is loaded.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "sim/host/clock.h"
#include "sim/host/os.h"
#include "sim/host/path.h"
#include "sim/host/winapi.h"

namespace sim {

namespace {

constexpr uint32_t kPage = 0x1000;
constexpr uint32_t kPages = (kImageEnd - kImageBegin) / kPage;
constexpr uint32_t kGuard = 0x100; // PAGE_GUARD
// The Windows protection each page of the image was last given, through VirtualProtect or the
// simulator's own change: what VirtualProtect answers as a page's old protection (reading the
// process's mappings for it would make every write of the plug-in cost a thousand times more than
// under Windows). A guard page is mapped without access, so reading it faults as touching a guard
// page raises an exception under Windows; VirtualQuery reports it with PAGE_GUARD from here.
uint16_t g_protection[kPages];
int16_t g_keys[256];
int g_protectCalls = 0;
uint32_t g_refusedPage = 0; // 0: none
int g_moveFileCalls = 0;
std::vector<CodeRange> g_flushed; // the most recent: fewer than twice kFlushesKept, and once past
                                  // kFlushesKept never fewer
uint64_t g_flushCount = 0;

// The page permissions of a Windows protection constant; a guard page has none. -1 for a constant the
// stand-in does not give (copy-on-write, caching modifiers).
int ToPosix(uint32_t windowsProtection) {
    if ((windowsProtection & kGuard) != 0) {
        const uint32_t after = windowsProtection & ~kGuard;
        return after != 0x01 && ToPosix(after) >= 0 ? PROT_NONE : -1;
    }
    switch (windowsProtection) {
    case 0x01:
        return PROT_NONE;
    case 0x02:
        return PROT_READ;
    case 0x04:
        return PROT_READ | PROT_WRITE;
    case 0x10:
        return PROT_EXEC;
    case 0x20:
        return PROT_READ | PROT_EXEC;
    case 0x40:
        return PROT_READ | PROT_WRITE | PROT_EXEC;
    default:
        return -1;
    }
}

bool InImage(uint64_t address) {
    return address >= kImageBegin && address < kImageEnd;
}

uint16_t& ProtectionOf(uint64_t page) {
    return g_protection[(page - kImageBegin) / kPage];
}

// The protection of a guard page, 0 for any other page.
uint16_t GuardOf(uint64_t page) {
    const uint16_t p = ProtectionOf(page);
    return (p & kGuard) != 0 ? p : 0;
}

} // namespace

void SetKeyHeld(int virtualKey, bool held) {
    if (virtualKey >= 0 && virtualKey < 256) g_keys[virtualKey] = held ? int16_t(0x8000) : int16_t(0);
}

void ReleaseAllKeys() {
    for (int16_t& k : g_keys)
        k = 0;
}

void RefuseProtection(uint32_t address) {
    g_refusedPage = address & ~(kPage - 1);
}

int VirtualProtectCalls() {
    return g_protectCalls;
}

const std::vector<CodeRange>& FlushedRanges() {
    return g_flushed;
}

uint64_t FlushCount() {
    return g_flushCount;
}

int MoveFileExACalls() {
    return g_moveFileCalls;
}

namespace {

struct HeldFile {
    bool held;
    dev_t device;
    ino_t inode;
    unsigned share;
};
HeldFile g_held;

constexpr unsigned kShareRead = 1, kShareWrite = 2, kShareDelete = 4;

bool IsHeld(const char* path) {
    struct stat st {};
    return g_held.held && path != nullptr && stat(path, &st) == 0 && st.st_dev == g_held.device &&
           st.st_ino == g_held.inode;
}

} // namespace

void HoldFile(const char* path, unsigned share) {
    struct stat st {};
    g_held = {};
    if (stat(path, &st) == 0) g_held = {true, st.st_dev, st.st_ino, share};
}

void ReleaseHeldFile() {
    g_held = {};
}

bool HeldFileRefuses(const char* path, bool write) {
    return IsHeld(path) && (g_held.share & (write ? kShareWrite : kShareRead)) == 0;
}

namespace {
unsigned long g_lostShare = 0;
unsigned long g_lastError = 0; // GetLastError's; the plug-in runs on one thread
} // namespace

void LoseShare(unsigned long windowsError) {
    g_lostShare = windowsError;
}

void RestoreShare() {
    g_lostShare = 0;
}

unsigned long LostShareError() {
    return g_lostShare;
}

} // namespace sim

using namespace sim;

#define SIM_WINAPI extern "C" __attribute__((stdcall, visibility("default"), used))

namespace {

struct MemoryInfo { // MEMORY_BASIC_INFORMATION, 28 bytes on 32-bit
    void* baseAddress;
    void* allocationBase;
    unsigned long allocationProtect;
    unsigned long regionSize;
    unsigned long state;
    unsigned long protect;
    unsigned long type;
};
static_assert(sizeof(MemoryInfo) == 28);

constexpr unsigned long kMemCommit = 0x1000;
constexpr unsigned long kMemFree = 0x10000;
constexpr unsigned long kMemPrivate = 0x20000;

// The Windows protection constant of a mapping's "rwx" permissions (x86 pages that can be written
// can be read).
unsigned long FromPosix(const char* perms) {
    const bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
    if (x) return w ? 0x40 : r ? 0x20 : 0x10;
    if (w) return 0x04;
    return r ? 0x02 : 0x01;
}

// Reads the process's mappings (/proc/self/maps) line by line into a buffer on the stack: the real
// VirtualQuery allocates nothing, and the allocation counts of the tests must not see the stand-in.
class MapsReader {
  public:
    MapsReader() : fd_(open("/proc/self/maps", O_RDONLY | O_CLOEXEC)) {}
    ~MapsReader() {
        if (fd_ >= 0) close(fd_);
    }
    MapsReader(const MapsReader&) = delete;
    MapsReader& operator=(const MapsReader&) = delete;
    [[nodiscard]] bool Open() const { return fd_ >= 0; }
    // The next mapping: its range and its "rwxp" permissions.
    bool Next(uint64_t& begin, uint64_t& end, char (&perms)[5]) {
        char line[512];
        while (NextLine(line, sizeof line)) {
            unsigned long long b = 0, e = 0;
            if (std::sscanf(line, "%llx-%llx %4s", &b, &e, perms) == 3) {
                begin = b;
                end = e;
                return true;
            }
        }
        return false;
    }

  private:
    bool NextLine(char* line, size_t size) {
        size_t n = 0;
        for (;;) {
            if (pos_ == len_) {
                const ssize_t got = read(fd_, buffer_, sizeof buffer_);
                if (got <= 0) break;
                pos_ = 0;
                len_ = static_cast<size_t>(got);
            }
            const char c = buffer_[pos_++];
            if (c == '\n') break;
            if (n + 1 < size) line[n++] = c;
        }
        line[n] = '\0';
        return n > 0;
    }
    int fd_;
    char buffer_[4096];
    size_t pos_ = 0, len_ = 0;
};

} // namespace

namespace {

// The Windows protection of the page at `at` (page-aligned) and the end of the run of pages from it
// that VirtualQuery reports as one region: `mapped` false for a page of no mapping, with the run up to
// the next mapping. Each mapping is a run of its own; within the image a guard page is a run apart.
struct Run {
    bool mapped;
    unsigned long protect;
    uint64_t allocationBase;
    uint64_t end;
};

bool RunAt(uint64_t at, Run& run) {
    MapsReader maps;
    if (!maps.Open()) return false;
    uint64_t begin = 0, end = 0;
    char perms[5] = {};
    run = {false, 0x01, 0, uint64_t{1} << 32};
    while (maps.Next(begin, end, perms)) {
        if (end <= at) continue;
        if (begin > at) {
            run.end = begin;
            return true;
        }
        run = {true, FromPosix(perms), begin, end};
        break;
    }
    if (!run.mapped || !InImage(at)) return true;
    // A guard page is mapped without access; what VirtualQuery gives it is what made it one.
    const uint16_t guard = run.protect == 0x01 ? GuardOf(at) : 0;
    if (guard != 0) run.protect = guard;
    for (uint64_t p = at + kPage; p < run.end; p += kPage)
        if (!InImage(p) || GuardOf(p) != guard) {
            run.end = p;
            break;
        }
    return true;
}

// Sets the pages of [begin, end) of the image to `protection`, giving the first page's protection
// before the change in `old`: what VirtualProtect does, without its count and its refusals.
bool ChangeProtection(uint32_t begin, uint32_t end, uint32_t protection, unsigned long* old) {
    const int posix = ToPosix(protection);
    if (begin >= end || begin < kImageBegin || end > kImageEnd || posix < 0) return false;
    if (mprotect(reinterpret_cast<void*>(static_cast<uintptr_t>(begin)), end - begin, posix) != 0)
        return false;
    if (old != nullptr) *old = ProtectionOf(begin);
    for (uint32_t p = begin; p < end; p += kPage)
        ProtectionOf(p) = static_cast<uint16_t>(protection);
    return true;
}

uint32_t PageBegin(const void* address) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)) & ~(kPage - 1);
}
uint32_t PageEnd(const void* address, unsigned long size) {
    return (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)) + size + kPage - 1) & ~(kPage - 1);
}

} // namespace

// Page protection of the host image, as Windows changes it: the pages really get the permissions the
// protection gives (a guard page none), and `old` is what the first page was last given. Pages outside the
// image are refused, as Windows refuses addresses that are not mapped.
SIM_WINAPI int VirtualProtect(void* address, unsigned long size, unsigned long newProtect,
                              unsigned long* old) {
    ++g_protectCalls;
    const uint32_t begin = PageBegin(address), end = PageEnd(address, size);
    if (size == 0 || old == nullptr) return 0;
    if (g_refusedPage != 0 && begin <= g_refusedPage && g_refusedPage < end) return 0;
    return ChangeProtection(begin, end, static_cast<uint32_t>(newProtect), old) ? 1 : 0;
}

// The region of pages holding `address`, as the pages are: a mapping is committed with its
// permissions as protection (PROT_NONE as PAGE_NOACCESS, a guard page with PAGE_GUARD), a gap between
// mappings is free. The region runs from the page of `address` to the end of its run (RunAt).
SIM_WINAPI unsigned long VirtualQuery(const void* address, MemoryInfo* info, unsigned long length) {
    if (info == nullptr || length < sizeof(MemoryInfo)) return 0;
    const uint64_t at = PageBegin(address);
    Run run{};
    if (!RunAt(at, run)) return 0;
    auto* const base = reinterpret_cast<void*>(static_cast<uintptr_t>(at));
    const auto size = static_cast<unsigned long>(run.end - at);
    if (run.mapped)
        *info = {base,        reinterpret_cast<void*>(static_cast<uintptr_t>(run.allocationBase)),
                 run.protect, size,
                 kMemCommit,  run.protect,
                 kMemPrivate};
    else
        *info = {base, nullptr, 0, size, kMemFree, 0x01, 0};
    return sizeof(MemoryInfo);
}

namespace sim {

uint32_t PageProtection(uint32_t address) {
    Run run{};
    if (!InImage(address) || !RunAt(address & ~(kPage - 1), run) || !run.mapped) return 0;
    return static_cast<uint32_t>(run.protect);
}

bool ProtectPages(uint32_t address, uint32_t size, uint32_t protection, uint32_t* old) {
    unsigned long was = 0;
    const void* at = reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
    if (size == 0 || !ChangeProtection(PageBegin(at), PageEnd(at, size), protection, &was)) return false;
    if (old != nullptr) *old = static_cast<uint32_t>(was);
    return true;
}

void ResetPageProtections() {
    for (uint32_t p = kImageBegin; p < kLaidBegin; p += kPage)
        ProtectionOf(p) = 0x02; // the header, read-only as mapped
    g_protectCalls = 0;
    g_refusedPage = 0;
    g_flushed.clear();
    g_flushCount = 0;
    ChangeProtection(kLaidBegin, kImageEnd, 0x04, nullptr);
}

} // namespace sim

// Nothing to flush on x86, where the processor sees code writes by itself; the range is noted for the
// tests, which check that every write into the host's code was followed by one.
SIM_WINAPI int FlushInstructionCache(void* process, const void* base, unsigned long size) {
    if (reinterpret_cast<intptr_t>(process) != -1) return 0;
    if (g_flushed.size() == 2 * sim::kFlushesKept)
        g_flushed.erase(g_flushed.begin(), g_flushed.begin() + sim::kFlushesKept);
    g_flushed.push_back(
        {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(base)), static_cast<uint32_t>(size)});
    ++g_flushCount;
    return 1;
}

// The host executable's module is the image at its nominal base.
SIM_WINAPI void* GetModuleHandleA(const char* name) {
    return name == nullptr ? reinterpret_cast<void*>(static_cast<uintptr_t>(kImageBegin)) : nullptr;
}

namespace {

constexpr unsigned long kFromAddress = 0x4;    // GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
constexpr unsigned long kUnchangedCount = 0x2; // GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT

void* HostModule() {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(kImageBegin));
}

// Where the simulator's own executable is loaded. Under Windows the host range is a section of the
// launcher, so the simulator's code and the host's are one module; here the image is mapped beside
// the executable, and both count as the host's module.
const void* ExecutableBase() {
    static const void* base = [] {
        Dl_info info{};
        return dladdr(reinterpret_cast<const void*>(&ExecutableBase), &info) != 0 ? info.dli_fbase : nullptr;
    }();
    return base;
}

} // namespace

// The module an address lies in, found by the loader's own record (dladdr): the host's for the host
// image and the simulator's executable, a shared object's by where it is loaded, none (the call
// fails) for memory that belongs to no loaded file, such as code another plug-in allocated. Only the
// from-address form is there; a name is not looked up.
SIM_WINAPI int GetModuleHandleExA(unsigned long flags, const char* name, void** module) {
    if (module == nullptr) return 0;
    *module = nullptr;
    if ((flags & kFromAddress) == 0 || (flags & ~(kFromAddress | kUnchangedCount)) != 0) return 0;
    const auto address = reinterpret_cast<uintptr_t>(name);
    if (address >= kImageBegin && address < kImageEnd) {
        *module = HostModule();
        return 1;
    }
    Dl_info info{};
    if (dladdr(name, &info) == 0 || info.dli_fbase == nullptr) return 0;
    *module = info.dli_fbase == ExecutableBase() ? HostModule() : info.dli_fbase;
    return 1;
}

namespace {

// The file a loaded shared object came from, by where it is loaded (its lowest segment).
struct FileQuery {
    uintptr_t base;
    const char* file;
};
int FindFile(dl_phdr_info* info, size_t, void* data) {
    auto* query = static_cast<FileQuery*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        if ((info->dlpi_addr + ph.p_vaddr) / kPage * kPage != query->base) return 0;
        query->file = info->dlpi_name;
        return 1;
    }
    return 0;
}

} // namespace

// The path of a module's file, as Windows gives it: the length copied, 0 for a module that is not
// loaded. A path that does not fit is cut to `size` - 1 characters and ended by a zero, and the call
// answers `size` with ERROR_INSUFFICIENT_BUFFER (Windows XP and Wine leave the cut path without the
// zero). The host's module is the game's executable (sim::GameFile).
SIM_WINAPI unsigned long GetModuleFileNameA(void* module, char* file, unsigned long size) {
    if (file == nullptr || size == 0) return 0;
    const char* path = nullptr;
    if (module == nullptr || module == HostModule()) {
        path = sim::GameFile();
    } else {
        FileQuery query{reinterpret_cast<uintptr_t>(module), nullptr};
        dl_iterate_phdr(FindFile, &query);
        path = query.file;
    }
    if (path == nullptr || path[0] == '\0') return 0;
    const size_t length = std::strlen(path);
    if (length >= size) {
        std::memcpy(file, path, size - 1);
        file[size - 1] = '\0';
        g_lastError = 122; // ERROR_INSUFFICIENT_BUFFER
        return size;
    }
    std::memcpy(file, path, length + 1);
    return static_cast<unsigned long>(length);
}

// Bit 15 set while the key is held. A code past 255 is taken by its low byte and a negative one is never
// held, as the system's GetKeyState does (checked under Wine 8: 0x142 and 0x120042 read the state of
// 0x42, -190 reads 0); a settings file may hold any code.
SIM_WINAPI short GetKeyState(int virtualKey) {
    return virtualKey >= 0 ? g_keys[virtualKey & 0xFF] : 0;
}

// Replacing a file in one step. As on Windows, a read-only target is not replaced, a target another
// program holds open is not replaced whatever it shares (under Wine 8 the replace fails with
// ERROR_ACCESS_DENIED even when the holder lets others remove the file), a held file that may not be
// removed is not moved away either, and without MOVEFILE_REPLACE_EXISTING an existing target is not
// replaced at all.
SIM_WINAPI int MoveFileExA(const char* existing, const char* target, unsigned long flags) {
    ++g_moveFileCalls;
    struct stat st {};
    if (existing == nullptr || target == nullptr || g_lostShare != 0) return 0;
    if (IsHeld(target) || (IsHeld(existing) && (g_held.share & kShareDelete) == 0)) return 0;
    if (stat(target, &st) == 0) {
        if ((flags & 0x1) == 0) return 0;
        if ((st.st_mode & 0222) == 0 || S_ISDIR(st.st_mode)) return 0;
    }
    return std::rename(existing, target) == 0 ? 1 : 0;
}

namespace {
constexpr unsigned long kGenericRead = 0x80000000ul;
constexpr unsigned long kGenericWrite = 0x40000000ul;
constexpr unsigned long kOpenExisting = 3;
constexpr unsigned long kBackupSemantics = 0x02000000ul;
void* const kInvalidHandle = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
} // namespace

// Opening an existing file, the one way the plug-in opens files: the path as the host's code writes
// it, translated as the simulated host's loader translates it. As on Windows a folder does not open
// without FILE_FLAG_BACKUP_SEMANTICS. Creating files is not supported (the plug-in creates none
// through this call); sharing is not enforced. The handle is the descriptor + 1, never 0 nor -1.
SIM_WINAPI void* CreateFileA(const char* name, unsigned long access, unsigned long, void*,
                             unsigned long disposition, unsigned long flags, void*) {
    if (name == nullptr || disposition != kOpenExisting) return kInvalidHandle;
    const bool read = (access & kGenericRead) != 0, write = (access & kGenericWrite) != 0;
    const int mode = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    const int fd = open(HostPath(name).c_str(), mode | O_CLOEXEC);
    if (fd < 0) return kInvalidHandle;
    struct stat st {};
    if (fstat(fd, &st) != 0 || (S_ISDIR(st.st_mode) && (flags & kBackupSemantics) == 0)) {
        close(fd);
        return kInvalidHandle;
    }
    return reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
}

SIM_WINAPI int CloseHandle(void* handle) {
    const intptr_t value = reinterpret_cast<intptr_t>(handle);
    if (value <= 0) return 0;
    return close(static_cast<int>(value - 1)) == 0 ? 1 : 0;
}

namespace {

// 100 ns steps from 1 January 1601 to 1 January 1970, and per second.
constexpr int64_t kUnixEpochSteps = 116444736000000000ll;
constexpr int64_t kStepsPerSecond = 10000000;

struct FileTimeWords { // FILETIME
    unsigned long low, high;
};
struct FileAttributeData { // WIN32_FILE_ATTRIBUTE_DATA, 36 bytes
    unsigned long attributes;
    FileTimeWords creation, lastAccess, lastWrite;
    unsigned long sizeHigh, sizeLow;
};
static_assert(sizeof(FileAttributeData) == 36);

FileTimeWords Steps(int64_t seconds, int64_t nanoseconds) {
    const uint64_t t = static_cast<uint64_t>(kUnixEpochSteps + seconds * kStepsPerSecond + nanoseconds / 100);
    return {static_cast<unsigned long>(t & 0xFFFFFFFFu), static_cast<unsigned long>(t >> 32)};
}

// The attributes Windows would give a file of this mode: a file without any write permission bit is
// read-only (as the replace above has it), a folder has the folder attribute.
unsigned long Attributes(mode_t mode) {
    unsigned long attributes = S_ISDIR(mode) ? 0x10ul : 0x80ul; // directory or normal
    if ((mode & 0222) == 0) attributes |= 0x1ul;
    return attributes;
}

// The Windows error of a failed statx, as far as the plug-in tells them apart.
unsigned long FromErrno(int error) {
    switch (error) {
    case ENOENT:
        return 2; // ERROR_FILE_NOT_FOUND
    case ENOTDIR:
        return 3; // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM:
        return 5; // ERROR_ACCESS_DENIED
    case ENAMETOOLONG:
        return 206; // ERROR_FILENAME_EXCED_RANGE
    default:
        return 31; // ERROR_GEN_FAILURE
    }
}

} // namespace

// What Windows tells of a file without opening it, from statx: the birth time as the creation time
// where the file system keeps one, else 0, and never the status-change time, so that a test sees no
// more than the plug-in would see under Windows. A failure leaves its Windows error for GetLastError.
SIM_WINAPI int GetFileAttributesExA(const char* name, int level, FileAttributeData* data) {
    struct statx st {};
    if (name == nullptr || level != 0 || data == nullptr) {
        g_lastError = 87; // ERROR_INVALID_PARAMETER
        return 0;
    }
    if (g_lostShare != 0) {
        g_lastError = g_lostShare;
        return 0;
    }
    if (statx(AT_FDCWD, name, 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        g_lastError = FromErrno(errno);
        return 0;
    }
    *data = {};
    data->attributes = Attributes(st.stx_mode);
    if ((st.stx_mask & STATX_BTIME) != 0) data->creation = Steps(st.stx_btime.tv_sec, st.stx_btime.tv_nsec);
    data->lastAccess = Steps(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
    data->lastWrite = Steps(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
    if (S_ISREG(st.stx_mode)) {
        data->sizeHigh = static_cast<unsigned long>(st.stx_size >> 32);
        data->sizeLow = static_cast<unsigned long>(st.stx_size & 0xFFFFFFFFu);
    }
    return 1;
}

SIM_WINAPI unsigned long GetLastError() {
    return g_lastError;
}

// The system's clock, as far ahead as a test has put it (clock.h).
SIM_WINAPI void GetSystemTimeAsFileTime(FileTimeWords* now) {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    *now = Steps(t.tv_sec + SystemClockAhead(), t.tv_nsec);
}

// The process's environment is the C library's: a variable the plug-in sets is the process's own, as
// under Windows, and the next plug-in loaded into the process reads it. As Windows does, the value is
// copied whole or not at all: its length when it fits, else the size it needs with its ending zero.
SIM_WINAPI unsigned long GetEnvironmentVariableA(const char* name, char* value, unsigned long size) {
    const char* found = name != nullptr ? std::getenv(name) : nullptr;
    if (found == nullptr) {
        g_lastError = 203; // ERROR_ENVVAR_NOT_FOUND
        return 0;
    }
    const size_t length = std::strlen(found);
    if (value == nullptr || size <= length) return static_cast<unsigned long>(length + 1);
    std::memcpy(value, found, length + 1);
    return static_cast<unsigned long>(length);
}

// A null value removes the variable, as under Windows.
SIM_WINAPI int SetEnvironmentVariableA(const char* name, const char* value) {
    if (name == nullptr || name[0] == '\0' || std::strchr(name, '=') != nullptr) return 0;
    return (value != nullptr ? setenv(name, value, 1) : unsetenv(name)) == 0 ? 1 : 0;
}

SIM_WINAPI unsigned long GetCurrentProcessId() {
    return static_cast<unsigned long>(getpid());
}
