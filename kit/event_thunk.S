// The machine-code half of host events (see events.cpp).
//
// A hooked host site calls one of the slot stubs below. The shared body saves the registers the
// host may have passed values in, lets vt_event_enter run the before list and rewrite the two stack
// words above the saved registers into [host routine][continuation], restores the registers and
// "returns" into the host routine. The routine thus starts with ECX, every stack argument and the
// stack pointer as the host left them, and returns (with ret or ret N, whatever its convention)
// into vt_thunk_return, which keeps EAX, EDX and a value on the x87 stack safe while the after list
// runs, then returns to the host. No absolute address appears in this code, so it needs no
// relocation in either build.
//
// The processor predicts each return from the calls it has seen. Two returns here answer no call of
// their own (the one into the host routine and the routine's own into vt_thunk_return), and each
// would take the prediction of a return of the host's, mispredicting every return of the host's
// after it. So before the first of them the body makes two calls that only leave their return
// addresses for the prediction: vt_thunk_return, for the routine's return, and the ud2 of
// vt_thunk_to_routine, which the return into the routine takes (the one return mispredicted). The
// return to the host then answers the host's call, and every return of the host's after it is
// predicted as without the hook.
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
        jmp vt_thunk_predict

        .balign 16
vt_thunk_predict:
        // [esp] the host routine, [esp+4] vt_thunk_return
        call vt_thunk_to_routine   // the routine's return predicted to vt_thunk_return, right after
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
        ret

vt_thunk_to_routine:
        call 4f                     // the return into the routine predicted to the ud2 (a call to
        ud2                         // the very next instruction would not count as one)
4:      leal 8(%esp), %esp          // the two calls' return addresses off the stack, flags kept
        ret                         // into the host routine, which returns to vt_thunk_return

        NO_EXECUTABLE_STACK
