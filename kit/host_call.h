// Calling host routines at their addresses, with the calling convention in the type.
//
// cdecl: arguments on the stack, removed by the caller. thiscall: the object in ECX, stack
// arguments removed by the callee. No struct ever crosses the boundary by value; the host always
// gets pointers, so the two i386 ABIs of the plug-in's targets never differ here.
#pragma once

#include <cstdint>

#define VT_CDECL __attribute__((cdecl))
#define VT_THISCALL __attribute__((thiscall))

namespace vt {

template <typename R, typename... A> R CallCdecl(uint32_t address, A... args) {
    using Fn = R(VT_CDECL*)(A...);
    return reinterpret_cast<Fn>(static_cast<uintptr_t>(address))(args...);
}

template <typename R, typename... A> R CallThis(uint32_t address, void* self, A... args) {
    using Fn = R(VT_THISCALL*)(void*, A...);
    return reinterpret_cast<Fn>(static_cast<uintptr_t>(address))(self, args...);
}

// Reading host objects in place by byte offset.
template <typename T> T& HostField(uint32_t object, uint32_t offset) {
    return *reinterpret_cast<T*>(static_cast<uintptr_t>(object + offset));
}
template <typename T> T& HostField(const void* object, uint32_t offset) {
    return HostField<T>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)), offset);
}

} // namespace vt
