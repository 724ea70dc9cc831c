/*
 * Reserves the host image range inside the launcher's own image.
 *
 * The section is uninitialised ("b"), writable ("w") and executable ("x"), so it costs no bytes in the
 * file but the Windows loader commits it as part of the image. The link places it first, at
 * 0x401000, and puts .text at 0xA00000 right after it, so the launcher owns 0x401000..0x9FFFFF and
 * none of its own code or data lives there.
 */
    .section .hostimg,"bwx"
    .globl _launcher_host_range
_launcher_host_range:
    .space 0x5FF000 /* 0xA00000 - 0x401000 */
