// The machine-code half of host events (see events.cpp).
//
// A hooked host site calls one of the slot stubs below. The shared body saves the registers the
// host may have passed values in, lets vt_event_enter run the before list and rewrite the two stack
// words above the saved registers into [host routine][continuation], restores the registers and
// "returns" into the host routine. The routine thus starts with ECX, every stack argument and the
// stack pointer as the host left them, and returns (with ret or ret N, whatever its convention)
// into vt_thunk_return, which keeps EAX, EDX and a value on the x87 stack safe while the after list
// runs, then jumps back to the host through ECX, which no calling convention keeps across a call
// (the after list's C++ has changed it already). A jump, not a return: the processor predicts
// returns from the calls it saw, and the host's call was answered by the return of the host
// routine already, so a second return would be mispredicted, here and in the host's own returns
// after it. No absolute address appears in this code, so it needs no relocation in either build.

#include "kit/asm_shared.h"

        .text
        .globl SYM(vt_thunk_slots)
        .globl SYM(vt_thunk_return)
        HIDDEN(vt_thunk_slots)
        HIDDEN(vt_thunk_return)

        .balign VT_THUNK_SLOT_SIZE
SYM(vt_thunk_slots):
        .set slot, 0
        .rept VT_THUNK_SLOTS
        .balign VT_THUNK_SLOT_SIZE
        pushl $slot
        jmp vt_thunk_body
        .set slot, slot + 1
        .endr

        .balign 16
vt_thunk_body:
        // [esp] slot, [esp+4] host return address
        pushl %edx
        pushl %ecx
        pushl %eax
        pushl %esp                 // the frame: EAX, ECX, EDX, slot, return
        call SYM(vt_event_enter)
        addl $4, %esp
        popl %eax
        popl %ecx
        popl %edx
        ret                         // into the host routine, which returns to vt_thunk_return

        .balign 16
SYM(vt_thunk_return):
        // Room for the host return address, then the results.
        pushl %eax
        pushl %eax
        pushl %edx
        subl $12, %esp             // an 80-bit x87 value and padding
        fxam                        // C3 and C0 both set: the x87 stack is empty
        fnstsw %ax
        andw $0x4500, %ax
        cmpw $0x4100, %ax
        je 1f
        fstpt (%esp)
        pushl $1
        jmp 2f
1:      pushl $0
2:      call SYM(vt_event_leave)
        movl %eax, 24(%esp)        // host return address into its slot
        popl %eax
        testl %eax, %eax
        jz 3f
        fldt (%esp)
3:      addl $12, %esp
        popl %edx
        popl %eax
        popl %ecx
        jmp *%ecx

        NO_EXECUTABLE_STACK
