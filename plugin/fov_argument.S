// FovArgumentHandler: the host calls it as the field-of-view routine, with one float on the stack
// that the caller removes. It lets vt_fov_argument replace that float in place (the argument slot
// belongs to the callee) and jumps on into the host routine, which therefore returns straight to
// the host with its own result in whatever register it uses. EAX, ECX and EDX are free to use at
// the entry of a plain call.

#include "kit/asm_shared.h"

        .text
        .globl SYM(FovArgumentHandler)
        HIDDEN(FovArgumentHandler)

        .balign 16
SYM(FovArgumentHandler):
        leal 4(%esp), %eax          // the float argument
        pushl %eax
        call SYM(vt_fov_argument)   // returns the host routine to run
        addl $4, %esp
        jmp *%eax

        NO_EXECUTABLE_STACK
