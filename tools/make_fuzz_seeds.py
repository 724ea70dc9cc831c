#!/usr/bin/env python3
"""Writes the seed cases of the fuzz corpus: a settings file of some length, then frame input."""
import math
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "fuzz", "corpus")
os.makedirs(out, exist_ok=True)

def record(fov=100.0, nan=False):
    b = bytearray(884)
    struct.pack_into("<iifffff", b, 0, 18, 66, fov, 85.0, 70.0, 1.0, 1.0)
    b[28] = b[29] = 0xFF
    if nan:
        struct.pack_into("<fff", b, 8, math.nan, math.inf, -math.inf)
        struct.pack_into("<f", b, 44 + 12 * 5, math.nan)
    return bytes(b)

def case(name, settings, frames):
    data = struct.pack(">H", len(settings)) + settings + bytes(frames)
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)

# frame: keys, mouse, pad, camera (low 3 bits: action; high 4 bits: frame delta / 8 ms)
enter_on_foot = [0, 0, 0, 0x21, 0, 0, 0, 0x22]
chord = [3, 0, 0, 0x20] * 3 + [0, 0, 0, 0x20]
drag = [0, 0x31, 0, 0x20] * 6 + [0, 0xE1, 0, 0x20] * 6 + [0, 0, 0, 0x20]
vehicle = [0, 0, 0, 0x2C, 0, 0, 0, 0x25, 64, 0, 0, 0x20, 32, 0, 0, 0x20]
case("no-file", b"", enter_on_foot + chord + drag)
case("defaults", record(), enter_on_foot + chord + drag + vehicle)
case("ten-bytes", record()[:10], enter_on_foot + [0x10, 0x55, 0x33, 0x20] * 8)
case("non-finite", record(nan=True), chord + drag + enter_on_foot)
case("too-long", record(120.0) + bytes(range(256)) * 4, chord + vehicle + [0, 0, 0, 0x23, 0, 0, 0, 0x2B])
case("huge-values", struct.pack("<ii", 18, 66) + struct.pack("<f", 3.4e38) * 5 + b"\x01\x01\x00\x00"
     + struct.pack("<f", -3.4e38) * 213, chord + drag + vehicle)
