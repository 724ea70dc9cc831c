#include "kit/hook_forms.h"

#include <cstring>

#include "kit/readable.h"

namespace vt {

namespace {

constexpr uint8_t kJump = 0xE9, kCall = 0xE8, kShortJump = 0xEB, kIndirect = 0xFF, kPush = 0x68,
                  kReturn = 0xC3;
constexpr uint8_t kIndirectJump = 0x25, kIndirectCall = 0x15; // the ModRM bytes of jmp/call dword [disp32]

uint32_t U32(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

HookForm FormOf(const uint8_t* b, size_t available) {
    if (available < 2) return HookForm::None;
    switch (b[0]) {
    case kJump:
        return HookForm::Jump;
    case kCall:
        return HookForm::Call;
    case kShortJump:
        return HookForm::ShortJump;
    case kIndirect:
        return b[1] == kIndirectJump   ? HookForm::IndirectJump
               : b[1] == kIndirectCall ? HookForm::IndirectCall
                                       : HookForm::None;
    case kPush:
        return available >= 6 && b[5] == kReturn ? HookForm::PushReturn : HookForm::None;
    default:
        return HookForm::None;
    }
}

uint8_t LengthOf(HookForm form) {
    switch (form) {
    case HookForm::Jump:
    case HookForm::Call:
        return 5;
    case HookForm::ShortJump:
        return 2;
    case HookForm::IndirectJump:
    case HookForm::IndirectCall:
    case HookForm::PushReturn:
        return 6;
    case HookForm::None:
        break;
    }
    return 0;
}

} // namespace

bool DecodeHook(uint32_t at, const uint8_t* bytes, size_t available, Hook& hook) {
    const HookForm form = FormOf(bytes, available);
    const uint8_t length = LengthOf(form);
    if (form == HookForm::None || available < length) return false;
    uint32_t target = 0;
    switch (form) {
    case HookForm::Jump:
    case HookForm::Call:
        target = at + length + U32(bytes + 1);
        break;
    case HookForm::ShortJump:
        target = at + length + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[1])));
        break;
    case HookForm::IndirectJump:
    case HookForm::IndirectCall: {
        uint8_t pointer[4];
        if (!ReadIfReadable(U32(bytes + 2), pointer, sizeof pointer)) return false;
        target = U32(pointer);
        break;
    }
    case HookForm::PushReturn:
        target = U32(bytes + 1);
        break;
    case HookForm::None:
        return false;
    }
    hook.form = form;
    hook.at = at;
    hook.length = length;
    std::memset(hook.bytes, 0, sizeof hook.bytes);
    std::memcpy(hook.bytes, bytes, length);
    hook.target = target;
    return true;
}

const char* HookFormName(HookForm form) {
    switch (form) {
    case HookForm::Jump:
        return "jump";
    case HookForm::Call:
        return "call";
    case HookForm::ShortJump:
        return "short jump";
    case HookForm::IndirectJump:
        return "indirect jump";
    case HookForm::IndirectCall:
        return "indirect call";
    case HookForm::PushReturn:
        return "push and return";
    case HookForm::None:
        break;
    }
    return "code";
}

} // namespace vt
