#include "kit/host_address.h"

#include "platform/winapi.h"

namespace vt {

namespace {
uint32_t g_moduleBase = 0;
bool g_moduleBaseRead = false;
int g_version = kEditionUnknown;
} // namespace

// The two ends of the host address table. The Windows linker joins sections of one name before '$'
// in the order of what follows it, so an entry before all others and one after them stand for the
// ends there; the Linux linker names the ends of a section whose name could be a C name, and an entry
// of its own keeps the section there in every program. These entries name nothing and resolve to 0.
// The compiler is not told that the ends are those of one array (Through): it would take two of its
// objects for unrelated ones.
namespace {
template <typename T> T* Through(T* p) {
    asm("" : "+r"(p));
    return p;
}
} // namespace
#if defined(_WIN32)
namespace {
__attribute__((section(".vt_host$a"), aligned(16))) HostEntry g_tableFirst{HostAddress{}};
__attribute__((section(".vt_host$z"), aligned(16))) HostEntry g_tableLast{HostAddress{}};
HostEntry* TableBegin() {
    return Through(&g_tableFirst);
}
HostEntry* TableEnd() {
    return Through(&g_tableLast) + 1;
}
} // namespace
#else
extern "C" {
extern HostEntry __start_vt_host_table[] __attribute__((visibility("hidden")));
extern HostEntry __stop_vt_host_table[] __attribute__((visibility("hidden")));
}
namespace {
__attribute__((used)) VT_HOST_TABLE HostEntry g_tableKept{HostAddress{}};
HostEntry* TableBegin() {
    return Through(__start_vt_host_table);
}
HostEntry* TableEnd() {
    return Through(__stop_vt_host_table);
}
} // namespace
#endif

uint32_t HostModuleBase() {
    if (!g_moduleBaseRead) {
        g_moduleBase = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
        g_moduleBaseRead = true;
    }
    return g_moduleBase;
}

uint32_t TranslateNominal(uint32_t nominal) {
    if (nominal == 0) return 0;
    // With the module at 0x500000, nominal 0x46D5FF becomes 0x56D5FF.
    return HostModuleBase() + nominal - kNominalBase;
}

int HostVersion() {
    return g_version;
}

void SetHostVersion(int edition) {
    g_version = edition;
    for (HostEntry* entry = TableBegin(); entry != TableEnd(); ++entry)
        entry->resolved_ = TranslateNominal(SelectFor(entry->address_, edition));
}

uint32_t SelectFor(const HostAddress& a, int edition) {
    switch (edition) {
    case kEdition10:
        return a.v10;
    case kEdition11:
        return a.v11;
    case kEditionThird:
        return a.third;
    default:
        return 0;
    }
}

uint32_t HostAddress::Translate() const {
    return TranslateNominal(SelectFor(*this, HostVersion()));
}

} // namespace vt
