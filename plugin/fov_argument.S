// FovArgumentHandler: the host calls it as the field-of-view routine, with one float on the stack
// that the caller removes. It lets vt_fov_argument replace that float in place (the argument slot
// belongs to the callee) and jumps on into the routine it returns, which therefore returns straight
// to the host with its own result in whatever register it uses. EAX, ECX and EDX are free to use at
// the entry of a plain call.
//
// Each field-of-view site has an entry of its own, so that the routine it goes on to is the one that
// site called. Each entry pushes its site for vt_fov_argument.

#include "kit/asm_shared.h"

        .text
        .globl SYM(FovArgumentHandler)
        HIDDEN(FovArgumentHandler)

        .balign VT_FOV_ENTRY_SIZE
SYM(FovArgumentHandler):
        .set site, 0
        .rept VT_FOV_SITES
        .balign VT_FOV_ENTRY_SIZE
        pushl $site
        jmp fov_body
        .set site, site + 1
        .endr

        .balign 16
fov_body:
        // [esp] the site, [esp+4] the host's return address, [esp+8] the float
        leal 8(%esp), %eax
        pushl (%esp)                // the site
        pushl %eax                  // the float argument
        call SYM(vt_fov_argument)   // returns the routine to run
        addl $12, %esp              // its two arguments and the site
        jmp *%eax

        NO_EXECUTABLE_STACK
