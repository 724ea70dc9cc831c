#include "kit/host_address.h"

#include "platform/winapi.h"

namespace vt {

namespace {
uint32_t g_moduleBase = 0;
bool g_moduleBaseRead = false;
int g_version = kEditionUnknown;
} // namespace

uint32_t HostModuleBase() {
    if (!g_moduleBaseRead) {
        g_moduleBase = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
        g_moduleBaseRead = true;
    }
    return g_moduleBase;
}

uint32_t TranslateNominal(uint32_t nominal) {
    if (nominal == 0) return 0;
    return HostModuleBase() + nominal - kNominalBase;
}

int HostVersion() {
    return g_version;
}

void SetHostVersion(int edition) {
    g_version = edition;
}

uint32_t SelectFor(const HostAddress& a, int edition) {
    switch (edition) {
    case kEdition10:
        return a.v10;
    case kEdition11:
        return a.v11;
    case kEdition12:
        return a.v12;
    default:
        return 0;
    }
}

uint32_t HostAddress::Translate() const {
    return TranslateNominal(SelectFor(*this, HostVersion()));
}

} // namespace vt
