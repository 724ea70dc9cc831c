// The forms in which plug-ins hook the game's code, told from the bytes that stand at an address: a
// relative jump or call (E9 / E8 and a 32-bit displacement), a short jump (EB and an 8-bit one), an
// absolute indirect jump or call (FF 25 / FF 15 and the address of the pointer it goes through), and
// a push of the address followed by a return (68 imm32 C3). Whose hook it is and where that leads is
// judged elsewhere (kit/place.h, kit/other_plugins.h); this only reads the form.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vt {

enum class HookForm : uint8_t {
    None,
    Jump,         // E9 rel32
    Call,         // E8 rel32
    ShortJump,    // EB rel8
    IndirectJump, // FF 25 [address]
    IndirectCall, // FF 15 [address]
    PushReturn,   // 68 imm32 C3
};

// The longest form: six bytes.
constexpr size_t kLongestHook = 6;

struct Hook {
    HookForm form = HookForm::None;
    uint32_t at = 0; // its first byte
    uint8_t length = 0;
    uint8_t bytes[kLongestHook] = {};
    uint32_t target = 0; // where it leads; for an indirect form, what its pointer holds
};

// The form of the `available` bytes `bytes`, which stand at `at`. An indirect form's pointer is read
// only where the process has it readable (a pointer that cannot be read leads nowhere: false). False
// for bytes of no form, or too few for the whole of it.
[[nodiscard]] bool DecodeHook(uint32_t at, const uint8_t* bytes, size_t available, Hook& hook);

// The form in words for the log: "jump", "call", "short jump", "indirect jump", "indirect call",
// "push and return".
[[nodiscard]] const char* HookFormName(HookForm form);

} // namespace vt
