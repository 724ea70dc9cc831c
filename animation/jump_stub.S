// The machine-code half of the jump handlers (see jump_handlers.cpp).
//
// The host jumps from inside its own code to one of the slots below. The shared body saves the
// flags and every general register as a JumpContext on the stack, calls vt_jump_dispatch with it
// on a 16-byte aligned stack, puts the resume address it returns where the slot number was,
// restores the registers (EAX, ECX, EDX and the flags as the handler left them in the context;
// the others as they were) and "returns" into the host at the resume address, with ESP back at
// its value at the site. No absolute address appears in this code.
//
// The host jumped here, it did not call: the return into the host answers no call, and the processor,
// which predicts each return from the calls it has seen, would take the host's own next return for
// this one's, and every one after that for the one before. So the body first makes a call that only
// leaves its return address for the prediction of this return.

#include "kit/asm_shared.h"

        .text
        .globl SYM(vt_jump_slots)
        HIDDEN(vt_jump_slots)

        .balign VT_JUMP_SLOT_SIZE
SYM(vt_jump_slots):
        .set slot, 0
        .rept VT_JUMP_SLOTS
        .balign VT_JUMP_SLOT_SIZE
        pushl $slot
        jmp vt_jump_body
        .set slot, slot + 1
        .endr

        .balign 16
vt_jump_body:
        // [esp] slot; above it the host's stack as it was at the site
        pushfl
        pushal                      // EDI ESI EBP ESP EBX EDX ECX EAX, EDI lowest
        movl %esp, %ebx             // the context; EBX is restored from it below
        cld
        andl $-16, %esp
        subl $12, %esp
        pushl %ebx
        call SYM(vt_jump_dispatch)
        movl %ebx, %esp
        movl %eax, 36(%esp)         // the resume address over the slot number
        popal
        popfl
        call 1f                     // the return below predicted to the ud2 (a call to the very
        ud2                         // next instruction would not count as one)
1:      leal 4(%esp), %esp          // the call's return address off the stack, flags kept
        ret

        NO_EXECUTABLE_STACK
