// What the plug-in's assembly (the .S files, which go through the preprocessor) and its C++ must
// agree on: the sizes of the two blocks of entry stubs, and how a symbol is spelled and kept inside
// the library on each target. Both sides include this file, so a number changed here changes both.
// Only preprocessor definitions: the assembler reads this file too.
#pragma once

// The event thunk (kit/event_thunk.S, kit/events.cpp): one entry stub per hooked host site, each
// VT_THUNK_SLOT_SIZE bytes from the next, and at most VT_EVENT_HANDLERS handlers in each of an
// event's two lists.
#define VT_THUNK_SLOTS 32
#define VT_THUNK_SLOT_SIZE 16
#define VT_EVENT_HANDLERS 8

// The jump stub (animation/jump_stub.S, animation/jump_handlers.cpp): one entry per jump handler,
// each VT_JUMP_SLOT_SIZE bytes from the next.
#define VT_JUMP_SLOTS 4
#define VT_JUMP_SLOT_SIZE 16

// The field-of-view handler (plugin/fov_argument.S, plugin/mode_handlers.cpp): one entry per
// field-of-view site, each VT_FOV_ENTRY_SIZE bytes from the next.
#define VT_FOV_SITES 4
#define VT_FOV_ENTRY_SIZE 16

// A C symbol as the assembler names it (the Windows toolchain puts '_' in front), and a global one
// kept out of the Linux library's exports (the DLL exports nothing anyway).
#if defined(_WIN32)
#define SYM(x) _##x
#define HIDDEN(x)
#else
#define SYM(x) x
#define HIDDEN(x) .hidden x
#endif

// Ends each .S file: on Linux, a library whose every object says so keeps a stack that cannot be
// executed. (Assembly, not C++: the formatter is kept off it.)
// clang-format off
#if defined(_WIN32)
#define NO_EXECUTABLE_STACK
#else
#define NO_EXECUTABLE_STACK .section .note.GNU-stack,"",@progbits
#endif
// clang-format on
