// The settings window's pictures: the BMP files of assets/, built into the plug-in's read-only data
// as they are stored, so nothing is read from disk at run time. Each file gets a start and an end
// symbol; the file's own headers say how much of it a reader uses.
//
// The paths are relative to the source tree, which is on the include path of every plug-in source.

#include "kit/asm_shared.h"

#if defined(_WIN32)
        .section .rdata,"dr"
#else
        .section .rodata
#endif

#define PICTURE(name, file)                  \
        .globl SYM(vt_picture_##name);       \
        HIDDEN(vt_picture_##name);           \
        .globl SYM(vt_picture_##name##_end); \
        HIDDEN(vt_picture_##name##_end);     \
        .balign 4;                           \
SYM(vt_picture_##name):                      \
        .incbin file;                        \
SYM(vt_picture_##name##_end):

        PICTURE(badge, "assets/badge.bmp")
        PICTURE(badge_mask, "assets/badge_mask.bmp")
        PICTURE(font_a, "assets/font_a.bmp")
        PICTURE(font_b, "assets/font_b.bmp")
        PICTURE(box, "assets/box.bmp")
        PICTURE(box_mask, "assets/box_mask.bmp")
        PICTURE(tick, "assets/tick.bmp")
        PICTURE(tick_mask, "assets/tick_mask.bmp")
        PICTURE(knob, "assets/knob.bmp")
        PICTURE(knob_highlight, "assets/knob_highlight.bmp")
        PICTURE(knob_mask, "assets/knob_mask.bmp")
        PICTURE(track, "assets/track.bmp")
        PICTURE(track_mask, "assets/track_mask.bmp")
        PICTURE(cursor, "assets/cursor.bmp")
        PICTURE(cursor_mask, "assets/cursor_mask.bmp")

        NO_EXECUTABLE_STACK
