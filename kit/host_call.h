// Calling host routines at their addresses, with the calling convention in the type.
//
// cdecl: arguments on the stack, removed by the caller. thiscall: the object in ECX, stack
// arguments removed by the callee. No struct ever crosses the boundary by value; the host always
// gets pointers, so the two i386 ABIs of the plug-in's targets never differ here.
#pragma once

#include <cstdint>
#include <cstring>

#include "kit/host_address.h"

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

// Reading the host. There is one way: a plain load from the host's address, without a check and
// without a change of protection, so a read costs what any memory access costs (the per-frame
// handlers read a few hundred fields). It is sound because a recognised host has every page the
// plug-in reads readable: its data, and its code, whose bytes at every place the plug-in patches or
// hooks recognition has read. Recognition alone runs before anything is known of the executable,
// so it checks each range first (kit/readable.h) and then copies it the same way.
//
// HostField is a field of a host object in place, read or written; host fields sit at the
// alignment of their type, as the host lays them out.
template <typename T> T& HostField(uint32_t object, uint32_t offset) {
    return *reinterpret_cast<T*>(static_cast<uintptr_t>(object + offset));
}
template <typename T> T& HostField(const void* object, uint32_t offset) {
    return HostField<T>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)), offset);
}

// ReadHost copies a value out from any address, aligned or not (an operand or a displacement inside
// host code); address 0 gives 0.
template <typename T> T ReadHost(uint32_t address) {
    T value{};
    if (address != 0) std::memcpy(&value, AsPointer(address), sizeof value);
    return value;
}

} // namespace vt
