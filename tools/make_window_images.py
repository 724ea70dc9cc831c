#!/usr/bin/python3
"""Draws the settings window's pictures and writes them as BMP files into assets/.

Pillow only draws; the BMP headers are written here byte by byte, because the
host's image reader and the plug-in's tests depend on exact header values.
Every random choice comes from a fixed seed, so each run writes the same bytes.

Usage: tools/make_window_images.py [output directory]   (default: assets/)
"""

import math
import os
import random
import struct
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"

# Header values of every stored file: size, depth, pixel data offset, image
# size field, pixels per metre, colours used, colours important, fourth
# palette byte (None for 24-bit files) and the total file size.
FILES = {
    "badge.bmp":          (512, 512, 24, 54, 786432, 3780, 0, 0, None, 786486),
    "badge_mask.bmp":     (512, 512, 24, 54, 0, 3780, 0, 0, None, 786486),
    "font_a.bmp":         (1024, 1024, 8, 1078, 1048576, 0, 256, 0, 0, 1049654),
    "font_b.bmp":         (512, 512, 8, 1078, 262144, 0, 256, 0, 0, 263222),
    "box.bmp":            (64, 64, 8, 1078, 0, 3779, 256, 256, 255, 5174),
    "box_mask.bmp":       (64, 64, 8, 1078, 0, 3779, 256, 256, 255, 5174),
    "tick.bmp":           (64, 64, 8, 1078, 0, 3779, 256, 256, 255, 5174),
    "tick_mask.bmp":      (64, 64, 8, 1078, 0, 3779, 256, 256, 255, 5174),
    "knob.bmp":           (32, 32, 8, 1078, 0, 3779, 256, 256, 255, 2102),
    "knob_highlight.bmp": (32, 32, 8, 1078, 0, 3779, 256, 256, 255, 2102),
    "knob_mask.bmp":      (32, 32, 8, 1078, 0, 3779, 256, 256, 255, 2102),
    "track.bmp":          (512, 32, 8, 1078, 0, 3779, 256, 256, 255, 17462),
    "track_mask.bmp":     (512, 32, 8, 1078, 0, 3779, 256, 256, 255, 17462),
    "cursor.bmp":         (32, 32, 24, 54, 0, 3780, 0, 0, None, 3126),
    "cursor_mask.bmp":    (32, 32, 24, 54, 3072, 3780, 0, 0, None, 3126),
}


# ---------------------------------------------------------------- BMP output


def bmp_bytes(name, image, palette=None):
    """Encodes an RGB image (24-bit) or an L image of palette indices (8-bit)."""
    (width, height, bits, offset, size_field, ppm, used, important, fourth,
     file_size) = FILES[name]
    assert image.size == (width, height), name
    flipped = image.transpose(Image.Transpose.FLIP_TOP_BOTTOM)  # bottom row first
    if bits == 24:
        assert image.mode == "RGB" and palette is None, name
        pixels = flipped.tobytes("raw", "BGR")
        table = b""
    else:
        assert image.mode == "L" and len(palette) == 256, name
        pixels = flipped.tobytes()
        table = b"".join(struct.pack("<4B", b, g, r, fourth) for (r, g, b) in palette)
    assert (width * bits // 8) % 4 == 0  # rows need no padding at these widths
    assert len(pixels) == width * height * bits // 8
    assert 14 + 40 + len(table) == offset, name
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0,
                              size_field, ppm, ppm, used, important)
    data = file_header + info_header + table + pixels
    assert len(data) == file_size, (name, len(data))
    return data


def grey_palette():
    return [(i, i, i) for i in range(256)]


def ramp_palette(stops):
    """256 colours interpolated between (position 0..1, (r, g, b)) stops."""
    return [tuple(int(round(c)) for c in ramp(stops, i / 255.0)) for i in range(256)]


def ramp(stops, u):
    u = min(1.0, max(0.0, u))
    for (u0, c0), (u1, c1) in zip(stops, stops[1:]):
        if u <= u1:
            f = 0.0 if u1 == u0 else (u - u0) / (u1 - u0)
            return tuple(a + (b - a) * f for a, b in zip(c0, c1))
    return stops[-1][1]


def clamp01(v):
    return min(1.0, max(0.0, v))


def supersampled(width, height, fn, n=4):
    """L image whose pixel is the mean of fn(x, y) (0..1) over n x n samples."""
    out = Image.new("L", (width, height))
    px = out.load()
    for y in range(height):
        for x in range(width):
            acc = 0.0
            for j in range(n):
                for i in range(n):
                    acc += fn(x + (i + 0.5) / n, y + (j + 0.5) / n)
            px[x, y] = int(round(255 * clamp01(acc / (n * n))))
    return out


def grey_to_rgb(image):
    return Image.merge("RGB", (image, image, image))


# --------------------------------------------------------------- noise


def value_noise(width, height, cell_w, cell_h, rng):
    """Smooth random field 0..1 on a grid of cell_w x cell_h pixels."""
    gw = width // cell_w + 2
    gh = height // cell_h + 2
    grid = [[rng.random() for _ in range(gw)] for _ in range(gh)]
    field = []
    for y in range(height):
        fy = (y + 0.5) / cell_h
        j = int(fy)
        ty = fy - j
        ty = ty * ty * (3 - 2 * ty)
        row = []
        for x in range(width):
            fx = (x + 0.5) / cell_w
            i = int(fx)
            tx = fx - i
            tx = tx * tx * (3 - 2 * tx)
            a = grid[j][i] + (grid[j][i + 1] - grid[j][i]) * tx
            b = grid[j + 1][i] + (grid[j + 1][i + 1] - grid[j + 1][i]) * tx
            row.append(a + (b - a) * ty)
        field.append(row)
    return field


def fractal_noise(width, height, octaves, rng):
    """Sum of value-noise octaves, each half the cell size of the last, 0..1."""
    total = [[0.0] * width for _ in range(height)]
    weight = 0.0
    amp = 1.0
    for cw, ch in octaves:
        layer = value_noise(width, height, cw, ch, rng)
        for y in range(height):
            for x in range(width):
                total[y][x] += amp * layer[y][x]
        weight += amp
        amp *= 0.55
    lo = min(min(r) for r in total)
    hi = max(max(r) for r in total)
    return [[(v - lo) / (hi - lo) for v in r] for r in total]


# --------------------------------------------------------------- font atlases


def glyph_image(font, ch, canvas_w, canvas_h, baseline, rough=None, scale=1):
    """Renders one glyph with its baseline at row `baseline` of a scratch canvas."""
    big = Image.new("L", (canvas_w * scale, canvas_h * scale), 0)
    ImageDraw.Draw(big).text((canvas_w * scale // 4, baseline * scale), ch,
                             font=font, fill=255, anchor="ls")
    if rough is not None:
        big = rough(big)
    if scale != 1:
        big = big.resize((canvas_w, canvas_h), Image.Resampling.BOX)
    return big


def roughener(seed):
    """Deterministically eats into a glyph's edges with a noise field."""

    def rough(big):
        rng = random.Random(seed)
        w, h = big.size
        fine = value_noise(w, h, 3, 3, rng)
        coarse = value_noise(w, h, 12, 12, rng)
        noise = Image.new("L", (w, h))
        noise.putdata([int(255 * (0.45 * fine[y][x] + 0.55 * coarse[y][x]))
                       for y in range(h) for x in range(w)])
        soft = big.filter(ImageFilter.GaussianBlur(4))
        # Near the outline (soft around 128) the noise decides which pixels
        # stay; solid insides and empty ground are left alone.  Only erodes: a
        # pixel must also be inside the original outline to stay lit.
        mixed = ImageChops.add(soft, noise, scale=1.0, offset=-128)
        kept = mixed.point(lambda v: 255 if v >= 128 else 0)
        return ImageChops.multiply(kept, big)

    return rough


def make_atlas(size, cell_w, cell_h, font, baseline, margin, rough_seed=None,
               scale=1):
    atlas = Image.new("L", (size, size), 0)
    for k in range(160):
        code = 32 + k
        if code == 32 or code == 160 or 127 <= code <= 159:
            continue  # space, no-break space and control codes stay blank
        ch = chr(code)
        canvas_w = cell_w * 2
        rough = roughener(rough_seed * 1000 + code) if rough_seed is not None else None
        glyph = glyph_image(font, ch, canvas_w, cell_h, baseline, rough, scale)
        box = glyph.getbbox()
        if box is None:
            continue  # the font has nothing visible for this code
        left, top, right, bottom = box
        dx = margin - left
        assert right + dx <= cell_w - margin, ("glyph too wide", ch, right - left)
        assert top >= margin and bottom <= cell_h - margin, ("glyph too tall", ch)
        cell_x = (k % 16) * cell_w
        cell_y = (k // 16) * cell_h
        piece = glyph.crop((left, 0, right, cell_h))
        atlas.paste(piece, (cell_x + margin, cell_y))
    return atlas


def font_atlas_a():
    font = ImageFont.truetype(FONT_DIR + "DejaVuSans-BoldOblique.ttf", 52)
    return make_atlas(1024, 64, 80, font, baseline=56, margin=2)


def font_atlas_b():
    font = ImageFont.truetype(FONT_DIR + "DejaVuSansCondensed-Bold.ttf", 29 * 4)
    return make_atlas(512, 32, 40, font, baseline=30, margin=1, rough_seed=7,
                      scale=4)


# --------------------------------------------------------------- badge

S = 4  # supersampling factor of the badge


def rr_mask(inset, radius, size=512):
    m = Image.new("L", (size * S, size * S), 0)
    ImageDraw.Draw(m).rounded_rectangle(
        (inset * S, inset * S, (size - inset) * S - 1, (size - inset) * S - 1),
        radius=radius * S, fill=255)
    return m


def ring(outer, inner):
    return ImageChops.subtract(outer, inner)


GOLD = [(0.00, (112, 72, 18)), (0.18, (246, 212, 118)), (0.38, (196, 146, 48)),
        (0.55, (255, 236, 160)), (0.76, (186, 130, 38)), (1.00, (104, 66, 14))]
LETTER_GOLD = [(0.0, (255, 246, 190)), (0.45, (244, 200, 90)), (1.0, (166, 106, 26))]
DARK = (48, 30, 6)


def gradient(fn, size=512, low=128):
    """RGB image of colour fn(u, v), u and v in 0..1, computed coarse and smoothed up."""
    g = Image.new("RGB", (low, low))
    px = g.load()
    for y in range(low):
        for x in range(low):
            px[x, y] = tuple(int(round(c)) for c in fn((x + 0.5) / low, (y + 0.5) / low))
    return g.resize((size * S, size * S), Image.Resampling.BICUBIC)


def text_masks(draw_size, text, font, centre_x, baseline, stroke):
    fill = Image.new("L", draw_size, 0)
    edge = Image.new("L", draw_size, 0)
    ImageDraw.Draw(fill).text((centre_x, baseline), text, font=font, fill=255, anchor="ms")
    ImageDraw.Draw(edge).text((centre_x, baseline), text, font=font, fill=255, anchor="ms",
                              stroke_width=stroke, stroke_fill=255)
    return fill, edge


def badge():
    n = 512 * S
    dims = (n, n)
    colour = Image.new("RGB", dims, DARK)
    alpha = Image.new("L", dims, 0)

    def put(source, mask):
        colour.paste(source, (0, 0), mask)
        alpha.paste(255, (0, 0), mask)

    diag = gradient(lambda u, v: ramp(GOLD, (u + v) / 2))
    diag_rev = gradient(lambda u, v: ramp(GOLD, 1 - (u + v) / 2))
    face = gradient(lambda u, v: ramp(GOLD, 0.15 + 0.7 * ((u * 0.8 + v * 1.2) / 2)))
    dark = Image.new("RGB", dims, DARK)

    # Frame: dark rim, raised outer bevel, flat face, sunken inner bevel, dark rim.
    edges = [(4, 56), (8, 52), (15, 45), (37, 26), (44, 19), (47, 16)]
    masks = [rr_mask(i, r) for i, r in edges]
    put(dark, ring(masks[0], masks[1]))
    put(diag, ring(masks[1], masks[2]))
    put(face, ring(masks[2], masks[3]))
    put(diag_rev, ring(masks[3], masks[4]))
    put(dark, ring(masks[4], masks[5]))
    # Thin gold line inside the panel, edged dark so it reads on any ground.
    put(dark, ring(rr_mask(56, 10), rr_mask(63, 4)))
    put(diag, ring(rr_mask(57.5, 9), rr_mask(61.5, 5)))

    # Studs in the corners of the frame face.
    for cx, cy in ((36, 36), (476, 36), (36, 476), (476, 476)):
        m_out = Image.new("L", dims, 0)
        m_in = Image.new("L", dims, 0)
        ImageDraw.Draw(m_out).ellipse(((cx - 9) * S, (cy - 9) * S, (cx + 9) * S, (cy + 9) * S), fill=255)
        ImageDraw.Draw(m_in).ellipse(((cx - 6.5) * S, (cy - 6.5) * S, (cx + 6.5) * S, (cy + 6.5) * S), fill=255)
        put(dark, m_out)
        put(diag_rev, m_in)
        m_hi = Image.new("L", dims, 0)
        ImageDraw.Draw(m_hi).ellipse(((cx - 3.5) * S, (cy - 4) * S, (cx - 0.5) * S, (cy - 1) * S), fill=200)
        colour.paste((255, 248, 214), (0, 0), m_hi)

    # Emblem: a sight reticle, the plug-in's first-person view.
    ex, ey = 256, 160
    emb_dark = Image.new("L", dims, 0)
    emb_gold = Image.new("L", dims, 0)
    for m, grow in ((emb_dark, 3.5), (emb_gold, 0)):
        d = ImageDraw.Draw(m)
        r_out, r_in = 52 + grow, 42 - grow
        d.ellipse(((ex - r_out) * S, (ey - r_out) * S, (ex + r_out) * S, (ey + r_out) * S), fill=255)
        d.ellipse(((ex - r_in) * S, (ey - r_in) * S, (ex + r_in) * S, (ey + r_in) * S), fill=0)
        hw = 4 + grow
        for sx, sy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            a, b = 26 - grow, 72 + grow
            if sx:
                box = (ex + sx * a, ey - hw, ex + sx * b, ey + hw)
            else:
                box = (ex - hw, ey + sy * a, ex + hw, ey + sy * b)
            x0, x1 = sorted((box[0], box[2]))
            y0, y1 = sorted((box[1], box[3]))
            d.rectangle((x0 * S, y0 * S, x1 * S, y1 * S), fill=255)
        r_dot = 8 + grow
        d.ellipse(((ex - r_dot) * S, (ey - r_dot) * S, (ex + r_dot) * S, (ey + r_dot) * S), fill=255)
    put(dark, emb_dark)
    put(gradient(lambda u, v: ramp(LETTER_GOLD, (v - 0.18) / 0.28)), emb_gold)

    # Lettering.
    name_font = ImageFont.truetype(FONT_DIR + "DejaVuSerif-Bold.ttf", 80 * S)
    by_font = ImageFont.truetype(FONT_DIR + "DejaVuSerif-BoldItalic.ttf", 44 * S)
    name_fill, name_edge = text_masks(dims, "Vantorel", name_font, 256 * S, 318 * S, 5 * S)
    by_fill, by_edge = text_masks(dims, "by Corvane", by_font, 256 * S, 412 * S, 4 * S)
    put(dark, name_edge)
    put(gradient(lambda u, v: ramp(LETTER_GOLD, (v - 0.47) / 0.17)), name_fill)
    put(dark, by_edge)
    put(gradient(lambda u, v: ramp(LETTER_GOLD, (v - 0.72) / 0.11)), by_fill)

    # Rule with a diamond between the two names.
    rule_dark = Image.new("L", dims, 0)
    rule_gold = Image.new("L", dims, 0)
    for m, grow in ((rule_dark, 3), (rule_gold, 0)):
        d = ImageDraw.Draw(m)
        d.rectangle(((150 - grow) * S, (346 - 1.5 - grow) * S, (362 + grow) * S, (346 + 1.5 + grow) * S), fill=255)
        r = 9 + grow * 1.5
        d.polygon([(256 * S, (346 - r) * S), ((256 + r) * S, 346 * S),
                   (256 * S, (346 + r) * S), ((256 - r) * S, 346 * S)], fill=255)
    put(dark, rule_dark)
    put(diag, rule_gold)

    # Everything outside the badge's outline is transparent.
    alpha = ImageChops.multiply(alpha, masks[0])

    picture = colour.resize((512, 512), Image.Resampling.BOX)
    mask = alpha.resize((512, 512), Image.Resampling.BOX)
    # Transparent pixels keep the dark rim colour: every edge of the badge is
    # dark, so filtering at the mask's edges cannot bleed a foreign colour in.
    picture = Image.composite(picture, Image.new("RGB", (512, 512), DARK), mask)
    return picture, grey_to_rgb(mask)


# --------------------------------------------------------------- small widgets


def box():
    # Picture: light grey, a little brighter at the top.
    picture = Image.new("L", (64, 64))
    picture.putdata([int(round(212 - 40 * y / 63)) for y in range(64) for x in range(64)])

    def outline(x, y):
        def inside(inset, radius):
            lo, hi = inset, 64 - inset
            cx = min(max(x, lo + radius), hi - radius)
            cy = min(max(y, lo + radius), hi - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius and lo <= x <= hi and lo <= y <= hi
        return 1.0 if inside(3, 6) and not inside(10, 2) else 0.0

    return picture, supersampled(64, 64, outline)


def tick():
    rng = random.Random(11)
    n = 64 * S
    core = Image.new("L", (n, n), 0)
    rim = Image.new("L", (n, n), 0)
    # Two slightly bowed strokes, the short one down and the long one up, with
    # the pen pressing harder at the turn and lifting towards the end.
    strokes = [((12, 34), (19, 43), (26, 51), 3.4, 4.8),
               ((26, 51), (35, 27), (56, 8), 4.8, 2.2)]
    wobble = rng.uniform(0, 2 * math.pi)
    for (p0, p1, p2, w0, w1) in strokes:
        for step in range(241):
            t = step / 240.0
            x = (1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * p1[0] + t * t * p2[0]
            y = (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * p1[1] + t * t * p2[1]
            x += 0.6 * math.sin(9 * t + wobble)
            r = w0 + (w1 - w0) * t + 0.35 * math.sin(17 * t + wobble * 2)
            for m, grow in ((rim, 2.4), (core, 0)):
                rr = r + grow
                ImageDraw.Draw(m).ellipse(((x - rr) * S, (y - rr) * S, (x + rr) * S, (y + rr) * S), fill=255)
    core = core.resize((64, 64), Image.Resampling.BOX)
    mask = rim.resize((64, 64), Image.Resampling.BOX)
    # Black ink, with a pale rim so the tick still reads on the dark panel.
    picture = core.point(lambda v: int(round(205 * (1 - v / 255.0))))
    return picture, mask


def knob():
    radius, core = 10.5, 1.9

    def dist(x, y):
        return abs(math.hypot(x - 16, y - 16) - radius)

    def opacity(x, y):
        d = dist(x, y)
        if d <= core:
            return 1.0
        return 0.6 * math.exp(-((d - core) / 1.35) ** 2)

    def brightness(x, y):
        return clamp01(1 - dist(x, y) / 3.2) ** 1.4

    index = supersampled(32, 32, brightness)
    mask = supersampled(32, 32, opacity)
    pale = ramp_palette([(0.0, (255, 168, 204)), (1.0, (255, 238, 246))])
    strong = ramp_palette([(0.0, (255, 36, 140)), (0.6, (255, 96, 176)), (1.0, (255, 176, 214))])
    return index, pale, strong, mask


def track():
    rng = random.Random(23)
    w, h = 512, 32
    clouds = fractal_noise(w, h, [(64, 16), (32, 8), (16, 4), (8, 3)], rng)
    index = Image.new("L", (w, h))
    values = []
    for y in range(h):
        gloss = 0.18 * math.exp(-((y - 12.5) / 2.5) ** 2)  # soft sheen above the middle
        for x in range(w):
            values.append(int(round(255 * clamp01(0.12 + 0.78 * clouds[y][x] + gloss))))
    index.putdata(values)
    palette = ramp_palette([(0.0, (176, 28, 104)), (0.5, (236, 104, 170)), (1.0, (255, 214, 234))])

    def band(x, y):
        v = clamp01((y - 9) / 1.5) * clamp01((23 - y) / 1.5)
        return v * clamp01(x / 4) * clamp01((w - x) / 4)

    return index, palette, supersampled(w, h, band, n=2)


def cursor():
    k = 8
    n = 32 * k
    arrow = [(1.6, 1.6), (1.6, 24.5), (7.2, 19.3), (11.0, 28.4), (15.0, 26.7),
             (11.3, 17.8), (18.6, 17.8)]
    pts = [(x * k, y * k) for x, y in arrow]
    fill = Image.new("L", (n, n), 0)
    ImageDraw.Draw(fill).polygon(pts, fill=255)
    edge = fill.copy()
    ImageDraw.Draw(edge).line(pts + [pts[0]], fill=255, width=int(2.6 * k), joint="curve")
    for x, y in pts:  # round the outline's outer corners
        r = 1.3 * k
        ImageDraw.Draw(edge).ellipse((x - r, y - r, x + r, y + r), fill=255)
    inner = fill.filter(ImageFilter.MinFilter(int(1.2 * k) | 1))
    white = inner.resize((32, 32), Image.Resampling.BOX)
    mask = edge.resize((32, 32), Image.Resampling.BOX)
    outline_colour = (24, 24, 28)
    picture = Image.composite(Image.new("RGB", (32, 32), (255, 255, 255)),
                              Image.new("RGB", (32, 32), outline_colour), white)
    return picture, grey_to_rgb(mask)


# --------------------------------------------------------------- main


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    os.makedirs(out_dir, exist_ok=True)

    grey = grey_palette()
    badge_picture, badge_mask = badge()
    box_picture, box_mask = box()
    tick_picture, tick_mask = tick()
    knob_index, knob_pale, knob_strong, knob_mask = knob()
    track_index, track_palette, track_mask = track()
    cursor_picture, cursor_mask = cursor()
    outputs = {
        "badge.bmp": (badge_picture, None),
        "badge_mask.bmp": (badge_mask, None),
        "font_a.bmp": (font_atlas_a(), grey),
        "font_b.bmp": (font_atlas_b(), grey),
        "box.bmp": (box_picture, grey),
        "box_mask.bmp": (box_mask, grey),
        "tick.bmp": (tick_picture, grey),
        "tick_mask.bmp": (tick_mask, grey),
        "knob.bmp": (knob_index, knob_pale),
        "knob_highlight.bmp": (knob_index, knob_strong),
        "knob_mask.bmp": (knob_mask, grey),
        "track.bmp": (track_index, track_palette),
        "track_mask.bmp": (track_mask, grey),
        "cursor.bmp": (cursor_picture, None),
        "cursor_mask.bmp": (cursor_mask, None),
    }
    assert set(outputs) == set(FILES)
    for name in sorted(outputs):
        image, palette = outputs[name]
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(bmp_bytes(name, image, palette))
        print("wrote", name)


if __name__ == "__main__":
    main()
