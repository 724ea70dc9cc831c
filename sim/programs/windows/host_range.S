/*
 * Reserves the host image range inside the launcher's own image.
 *
 * The section is uninitialised ("b") and writable ("w"): it costs no bytes in the file (raw size 0)
 * but the loader commits it, zero-filled, as part of the image. Once the simulator has laid the
 * host's bytes, it gives each of the host's sections its protection with VirtualProtect (the code
 * execute-read). Do not add "x" here: GAS then marks the section as code with a raw
 * size equal to its full size and no file data behind it, which a strict loader rejects.
 *
 * The link places the section first, at 0x401000, and puts .text at 0xA00000 right after it, so the
 * launcher owns 0x401000..0x9FFFFF and none of its own code or data lives there.
 */
    .section .hostimg,"bw"
    .globl _launcher_host_range
_launcher_host_range:
    .space 0x5FF000 /* 0xA00000 - 0x401000 */
