// The machine-code half of the jump handlers (see jump_handlers.cpp).
//
// The host jumps from inside its own code to one of the slots below. The shared body saves the
// flags and every general register as a JumpContext on the stack, calls vt_jump_dispatch with it
// on a 16-byte aligned stack, puts the resume address it returns where the slot number was,
// restores the registers (EAX, ECX, EDX and the flags as the handler left them in the context;
// the others as they were) and "returns" into the host at the resume address, with ESP back at
// its value at the site. No absolute address appears in this code.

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
        ret

        NO_EXECUTABLE_STACK
