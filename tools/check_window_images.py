#!/usr/bin/python3
"""Checks the window's stored BMP files: every header field, the palettes,
the masks and the layout of the two glyph atlases.  Reads the bytes itself
(no image library), so it does not share a mistake with the generator.

Usage: tools/check_window_images.py [directory]   (default: assets/)
Exit status 0 when every check passes, 1 otherwise.
"""

import os
import struct
import sys

# name: width, height, bits, file size, pixel data offset, image size field,
#       pixels per metre, colours used, colours important, fourth palette byte
EXPECTED = {
    "badge.bmp":          (512, 512, 24, 786486, 54, 786432, 3780, 0, 0, None),
    "badge_mask.bmp":     (512, 512, 24, 786486, 54, 0, 3780, 0, 0, None),
    "font_a.bmp":         (1024, 1024, 8, 1049654, 1078, 1048576, 0, 256, 0, 0),
    "font_b.bmp":         (512, 512, 8, 263222, 1078, 262144, 0, 256, 0, 0),
    "box.bmp":            (64, 64, 8, 5174, 1078, 0, 3779, 256, 256, 255),
    "box_mask.bmp":       (64, 64, 8, 5174, 1078, 0, 3779, 256, 256, 255),
    "tick.bmp":           (64, 64, 8, 5174, 1078, 0, 3779, 256, 256, 255),
    "tick_mask.bmp":      (64, 64, 8, 5174, 1078, 0, 3779, 256, 256, 255),
    "knob.bmp":           (32, 32, 8, 2102, 1078, 0, 3779, 256, 256, 255),
    "knob_highlight.bmp": (32, 32, 8, 2102, 1078, 0, 3779, 256, 256, 255),
    "knob_mask.bmp":      (32, 32, 8, 2102, 1078, 0, 3779, 256, 256, 255),
    "track.bmp":          (512, 32, 8, 17462, 1078, 0, 3779, 256, 256, 255),
    "track_mask.bmp":     (512, 32, 8, 17462, 1078, 0, 3779, 256, 256, 255),
    "cursor.bmp":         (32, 32, 24, 3126, 54, 0, 3780, 0, 0, None),
    "cursor_mask.bmp":    (32, 32, 24, 3126, 54, 3072, 3780, 0, 0, None),
}

MASKS = ["badge_mask.bmp", "box_mask.bmp", "tick_mask.bmp", "knob_mask.bmp",
         "track_mask.bmp", "cursor_mask.bmp", "font_a.bmp", "font_b.bmp"]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


class Bmp:
    """The parsed file: header fields, palette and a pixel reader (top-left origin)."""

    def __init__(self, name, data):
        self.name = name
        self.data = data
        (self.sig, self.file_size, self.res1, self.res2, self.offset) = struct.unpack_from("<2sIHHI", data, 0)
        (self.info_size, self.width, self.height, self.planes, self.bits, self.compression,
         self.image_size, self.ppm_x, self.ppm_y, self.used, self.important) = struct.unpack_from(
            "<IiiHHIIiiII", data, 14)
        self.palette = []
        if self.bits == 8:
            self.palette = [struct.unpack_from("<4B", data, 54 + 4 * i) for i in range(256)]

    def index(self, x, y):
        row = self.height - 1 - y  # rows are stored bottom first
        return self.data[self.offset + row * self.width + x]

    def rgb(self, x, y):
        row = self.height - 1 - y
        if self.bits == 24:
            b, g, r = self.data[self.offset + (row * self.width + x) * 3:][:3]
            return (r, g, b)
        b, g, r, _ = self.palette[self.index(x, y)]
        return (r, g, b)

    def grey(self, x, y):
        return self.rgb(x, y)[0]


def check_header(bmp):
    w, h, bits, size, offset, image_size, ppm, used, important, fourth = EXPECTED[bmp.name]
    n = bmp.name
    check(bmp.sig == b"BM", f"{n}: signature {bmp.sig!r}")
    check(len(bmp.data) == size, f"{n}: length {len(bmp.data)} != {size}")
    check(bmp.file_size == size, f"{n}: file size field {bmp.file_size} != {size}")
    check(bmp.res1 == 0 and bmp.res2 == 0, f"{n}: reserved fields {bmp.res1}, {bmp.res2}")
    check(bmp.offset == offset, f"{n}: pixel data offset {bmp.offset} != {offset}")
    check(bmp.info_size == 40, f"{n}: info header size {bmp.info_size}")
    check((bmp.width, bmp.height) == (w, h), f"{n}: size {bmp.width} x {bmp.height} != {w} x {h}")
    check(bmp.planes == 1, f"{n}: planes {bmp.planes}")
    check(bmp.bits == bits, f"{n}: depth {bmp.bits} != {bits}")
    check(bmp.compression == 0, f"{n}: compression {bmp.compression}")
    check(bmp.image_size == image_size, f"{n}: image size field {bmp.image_size} != {image_size}")
    check(bmp.ppm_x == ppm and bmp.ppm_y == ppm, f"{n}: pixels per metre {bmp.ppm_x}, {bmp.ppm_y} != {ppm}")
    check(bmp.used == used, f"{n}: colours used {bmp.used} != {used}")
    check(bmp.important == important, f"{n}: colours important {bmp.important} != {important}")
    check(bmp.offset + w * h * bits // 8 == size, f"{n}: pixel data does not end the file")
    if bits == 8:
        check(all(e[3] == fourth for e in bmp.palette), f"{n}: palette fourth byte not {fourth}")


def check_mask(bmp):
    """Masks are greyscale: every pixel has equal red, green and blue."""
    for y in range(bmp.height):
        for x in range(bmp.width):
            r, g, b = bmp.rgb(x, y)
            if not (r == g == b):
                return check(False, f"{bmp.name}: pixel ({x}, {y}) is not grey")
    return True


def check_samples(files):
    """A few pixels that show each mask keeps what it is meant to keep."""
    samples = [  # file, x, y, expected: "white" (>= 250) or "black" (0)
        ("badge_mask.bmp", 0, 0, "black"), ("badge_mask.bmp", 511, 511, "black"),
        ("badge_mask.bmp", 25, 256, "white"), ("badge_mask.bmp", 256, 25, "white"),
        ("badge_mask.bmp", 90, 240, "black"), ("badge_mask.bmp", 420, 420, "black"),
        ("box_mask.bmp", 32, 32, "black"), ("box_mask.bmp", 0, 0, "black"),
        ("box_mask.bmp", 6, 32, "white"), ("box_mask.bmp", 32, 57, "white"),
        ("knob_mask.bmp", 16, 16, "black"), ("knob_mask.bmp", 16, 5, "white"),
        ("knob_mask.bmp", 0, 0, "black"),
        ("track_mask.bmp", 256, 0, "black"), ("track_mask.bmp", 256, 31, "black"),
        ("track_mask.bmp", 256, 16, "white"), ("track_mask.bmp", 10, 16, "white"),
        ("cursor_mask.bmp", 3, 6, "white"), ("cursor_mask.bmp", 28, 4, "black"),
        ("cursor_mask.bmp", 28, 28, "black"),
        ("tick_mask.bmp", 0, 0, "black"), ("tick_mask.bmp", 63, 63, "black"),
    ]
    for name, x, y, want in samples:
        v = files[name].grey(x, y)
        ok = v >= 250 if want == "white" else v == 0
        check(ok, f"{name}: pixel ({x}, {y}) is {v}, expected {want}")
    cursor = files["cursor.bmp"]
    check(cursor.rgb(4, 10) == (255, 255, 255), "cursor.bmp: arrow is not white inside")
    tick, tick_mask = files["tick.bmp"], files["tick_mask.bmp"]
    dark = [(x, y) for y in range(64) for x in range(64) if tick.grey(x, y) < 20 and tick_mask.grey(x, y) == 255]
    check(len(dark) > 60, "tick.bmp: no black stroke under the mask")
    pale = files["knob.bmp"].rgb(16, 5)
    strong = files["knob_highlight.bmp"].rgb(16, 5)
    check(pale[0] > pale[1] and strong[0] > strong[1], "knob pictures are not pink")
    check(strong[1] < pale[1], "highlighted knob is not a stronger pink than the plain one")
    check(files["knob.bmp"].data[1078:] == files["knob_highlight.bmp"].data[1078:],
          "the two knobs do not share the pixel layout of their common mask")


def lit_box(atlas, cell_w, cell_h, k):
    """(left, top, right, bottom) of the lit pixels of cell k, inclusive, or None."""
    x0 = (k % 16) * cell_w
    y0 = (k // 16) * cell_h
    xs, ys = [], []
    for y in range(cell_h):
        for x in range(cell_w):
            if atlas.index(x0 + x, y0 + y):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return (min(xs), min(ys), max(xs), max(ys))


def check_atlas(atlas, cell_w, cell_h, margin):
    n = atlas.name
    check(all(atlas.palette[i][:3] == (i, i, i) for i in range(256)), f"{n}: palette is not grey i = (i, i, i)")
    boxes = [lit_box(atlas, cell_w, cell_h, k) for k in range(160)]
    box = {chr(32 + k): boxes[k] for k in range(160)}
    check(box[" "] is None, f"{n}: space cell is not empty")
    below = [atlas.index(x, y) for y in range(10 * cell_h, atlas.height) for x in range(atlas.width)]
    check(not any(below), f"{n}: lit pixels below the ten rows of cells")
    for ch in "AgW~0:.i_'":
        check(box[ch] is not None, f"{n}: cell of {ch!r} is empty")
    if failures:
        return
    for k, b in enumerate(boxes):
        if b is None:
            continue
        ch = chr(32 + k)
        left, top, right, bottom = b
        check(left == margin, f"{n}: {ch!r} starts at column {left}, not {margin}")
        check(right < cell_w - margin and top >= margin and bottom < cell_h - margin,
              f"{n}: {ch!r} touches the edge of its cell")
    # Shapes that tell neighbouring cells apart, so a glyph in the wrong cell shows.
    base = box["A"][3]
    for ch in "HxEz0":
        check(abs(box[ch][3] - base) <= 1, f"{n}: {ch!r} does not sit on the baseline of 'A'")
    for ch in "gpy":
        check(box[ch][3] > base + 3, f"{n}: {ch!r} has no descender")
    check(box["_"][1] > base - 2, f"{n}: '_' is not below the baseline")
    check(box["."][1] > box["x"][1], f"{n}: '.' is not low in its cell")
    check(box["'"][3] < box["x"][1] + 4, f"{n}: quote is not high in its cell")
    check(box["~"][1] > box["A"][1] and box["~"][3] < base, f"{n}: '~' is not in the middle band")
    check(box["i"][2] - box["i"][0] < (box["W"][2] - box["W"][0]) / 2, f"{n}: 'i' is not narrow beside 'W'")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    present = sorted(f for f in os.listdir(directory) if f.endswith(".bmp"))
    check(present == sorted(EXPECTED), f"files present {present}")
    files = {}
    for name in sorted(EXPECTED):
        path = os.path.join(directory, name)
        if not check(os.path.exists(path), f"{name}: missing"):
            continue
        with open(path, "rb") as f:
            files[name] = Bmp(name, f.read())
        check_header(files[name])
    if failures:
        report()
    for name in MASKS:
        check_mask(files[name])
    check_samples(files)
    check_atlas(files["font_a.bmp"], 64, 80, 2)
    check_atlas(files["font_b.bmp"], 32, 40, 1)
    report()


def report():
    for f in failures:
        print("FAIL", f)
    if failures:
        sys.exit(1)
    print(f"all {len(EXPECTED)} window images pass")
    sys.exit(0)


if __name__ == "__main__":
    main()
