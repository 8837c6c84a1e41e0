#!/usr/bin/env python3
"""Draws the program's pictures and writes them as resource files beside this script:

  orvel.ico    group icon 142, the main window (16 x 16 and 32 x 32, 32-bit with alpha)
  about.ico    group icon 143, the About dialog (16 x 16 and 32 x 32)
  toolbar.bmp  bitmap 149, twelve 16 x 16 toolbar pictures side by side, 16 colours
  toolbar_150.bmp, toolbar_200.bmp  bitmaps 150 and 151: the same twelve pictures drawn anew
               at 24 x 24 and 32 x 32 (for screens at 150% and 200%), 16 colours

Only the standard library is used; the files are committed, so a build never runs this.
Run it again after changing a picture:  python3 src/resources/make_images.py
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- The 16-colour palette of the toolbar bitmap (the standard VGA colours) ----------------
# The toolbar maps light grey (C0C0C0) to the button face and treats it as transparent, so
# light grey is the background of every picture and is never used inside one.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
# One letter per palette entry, for the pixel pictures below.
KEY = {
    "k": 0, "m": 1, "G": 2, "o": 3, "n": 4, "p": 5, "t": 6, ".": 7,
    "g": 8, "r": 9, "l": 10, "y": 11, "b": 12, "f": 13, "a": 14, "w": 15,
}

NEW = """
................
...kkkkkkkk.....
...kwwwwwwkk....
...kwwwwwwkwk...
...kwwwwwwkwwk..
...kwwwwwwkkkkk.
...kwwwwwwwwwwk.
...kwwwwwwwwwwk.
...kwwwwwwwwwwk.
...kwwwwwwwwwwk.
...kwwwwwwwwwwk.
...kwwwwwwwwwwk.
...kwwwwwwwwwwk.
...kwwwwwwwwwwk.
...kkkkkkkkkkkk.
................
"""

OPEN = """
................
................
................
.kkkkk..........
kyyyyyk.........
kywwwwykkkkkkk..
kywyyyyyyyyyyok.
kywyykkkkkkkkkkk
kywykyyyyyyyyyok
kyykyyyyyyyyyok.
kyykyyyyyyyyyok.
kykyyyyyyyyyok..
kykyyyyyyyyyok..
kkoooooooooook..
.kkkkkkkkkkkk...
................
"""

SAVE = """
................
.kkkkkkkkkkkkkk.
.knnwwwwwwwwnnk.
.knnwwwwwwwwnnk.
.knnwggggggwnnk.
.knnwwwwwwwwnnk.
.knnwggggggwnnk.
.knnwwwwwwwwnnk.
.knnnnnnnnnnnnk.
.knnnnnnnnnnnnk.
.knnnggggggnnnk.
.knnnggkkggnnnk.
.knnnggkkggnnnk.
.knnnggkkggnnnk.
.kkkkkkkkkkkkkk.
................
"""

RELOAD = """
................
.....kkkkk......
...kkGGGGGkk....
..kGGGkkkGGGk.k.
.kGGkk...kkGkkk.
.kGk.......kGGk.
kGGk......kGGGk.
kGk......kkkkkk.
kGk.............
kGGk............
.kGk.......kGk..
.kGGkk...kkGGk..
..kGGGkkkGGGk...
...kkGGGGGkk....
.....kkkkk......
................
"""

CUT = """
................
...g.......g....
...kg.....gk....
...kg.....gk....
....kg...gk.....
....kg...gk.....
.....kg.gk......
.....kkgkk......
......kkk.......
.....rrkrr......
..rrrr...rrrr...
.rr..r...r..rr..
.r...r...r...r..
.rr..r...r..rr..
..rrr.....rrr...
................
"""

COPY = """
................
kkkkkkkkk.......
kwwwwwwwk.......
kwnnnnnwk.......
kwwwwwwwk.......
kwnnnkkkkkkkkk..
kwwwwkwwwwwwwk..
kwnnnkwnnnnnwk..
kwwwwkwwwwwwwk..
kwnnnkwnnnnnwk..
kkkkkkwwwwwwwk..
.....kwnnnnnwk..
.....kwwwwwwwk..
.....kwnnnnnwk..
.....kwwwwwwwk..
.....kkkkkkkkk..
"""

PASTE = """
.....kkkkkk.....
.kkkkgwwwwgkkkk.
.kookkkkkkkkook.
.kooooooooooook.
.koowwwwwwwwook.
.koownnnnnnwook.
.koowwwwwwwwook.
.koownnnnnwwook.
.koowwwwwwwwook.
.koownnnnnnwook.
.koowwwwwwwwook.
.koownnnnwwwook.
.koowwwwwwwwook.
.kooooooooooook.
.kkkkkkkkkkkkkk.
................
"""

# Five-by-seven letters for the cell pictures (three wide for the binary digits).
GLYPHS = {
    "3": ["kkkk.", "....k", "....k", ".kkk.", "....k", "....k", "kkkk."],
    "F": ["kkkkk", "k....", "k....", "kkkk.", "k....", "k....", "k...."],
    "6": [".kkk.", "k....", "k....", "kkkk.", "k...k", "k...k", ".kkk."],
    "A": [".kkk.", "k...k", "k...k", "kkkkk", "k...k", "k...k", "k...k"],
    "b": ["k....", "k....", "kkkk.", "k...k", "k...k", "k...k", "kkkk."],
    "1": [".k.", "kk.", ".k.", ".k.", ".k.", ".k.", "kkk"],
    "0": [".k.", "k.k", "k.k", "k.k", "k.k", "k.k", ".k."],
}


def parse(picture):
    rows = [r for r in picture.strip("\n").split("\n")]
    assert len(rows) == 16 and all(len(r) == 16 for r in rows), picture
    return [[KEY[c] for c in r] for r in rows]


def cell_picture(text, ink):
    """A grid cell: a white box with a navy frame and the text centred in it."""
    px = [[KEY["."]] * 16 for _ in range(16)]
    for y in range(2, 14):
        for x in range(0, 16):
            edge = y in (2, 13) or x in (0, 15)
            corner = (y in (2, 13)) and (x in (0, 15))
            if not corner:
                px[y][x] = KEY["n"] if edge else KEY["w"]
    widths = [len(GLYPHS[c][0]) for c in text]
    total = sum(widths) + len(text) - 1
    x0 = (16 - total + 1) // 2
    for c, w in zip(text, widths):
        for gy, row in enumerate(GLYPHS[c]):
            for gx, bit in enumerate(row):
                if bit == "k":
                    px[4 + gy][x0 + gx] = KEY[ink]
        x0 += w + 1
    return px


GEAR = """
................
......####......
..##..####..##..
.####.####.####.
..############..
...##########...
.######..######.
.#####....#####.
.#####....#####.
.######..######.
...##########...
..############..
.####.####.####.
..##..####..##..
......####......
................
"""


def gear_picture():
    """A cog with eight teeth: the outline of the shape above in black, grey inside, with a
    highlight on the edges that face the top left."""
    inside = [[c == "#" for c in row] for row in GEAR.strip("\n").split("\n")]
    px = [[KEY["."]] * 16 for _ in range(16)]
    for y in range(16):
        for x in range(16):
            if not inside[y][x]:
                continue
            rim = any(not (0 <= x + ox < 16 and 0 <= y + oy < 16) or not inside[y + oy][x + ox]
                      for ox, oy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            px[y][x] = KEY["k"] if rim else KEY["g"]
    for y in range(1, 16):  # a highlight along the inner top and left edges
        for x in range(1, 16):
            if px[y][x] == KEY["g"] and KEY["k"] in (px[y - 1][x], px[y][x - 1]) and x + y < 15:
                px[y][x] = KEY["w"]
    return px


def toolbar_pictures():
    return [parse(NEW), parse(OPEN), parse(SAVE), parse(RELOAD), parse(CUT), parse(COPY),
            parse(PASTE), gear_picture(), cell_picture("3F", "k"), cell_picture("63", "k"),
            cell_picture("101", "k"), cell_picture("Ab", "b")]


# ---- The toolbar pictures at larger sizes --------------------------------------------------
# The 16-pixel pictures above are pixel art. For the larger sizes each picture is described
# again as shapes on the same 16-unit square (x to the right, y down) and drawn at the size:
# every pixel takes the colour of the last shape whose inside holds the pixel's centre, a shape
# with an outline colour gets a rim of line-width pixels, and strokes are lines of line-width
# pixels. The line width is one pixel at 24 and two at 32, so edges stay single crisp lines.


def in_polygon(points, x, y):
    inside = False
    n = len(points)
    for i in range(n):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def polygon(*points):
    return lambda x, y: in_polygon(points, x, y)


def ring(cx, cy, outer, inner, gap=None):
    """A ring; gap (from, to) in degrees, clockwise from 3 o'clock, is left open."""
    def inside(x, y):
        r = math.hypot(x - cx, y - cy)
        if not inner <= r <= outer:
            return False
        if gap:
            a = math.degrees(math.atan2(y - cy, x - cx)) % 360
            return not gap[0] <= a <= gap[1]
        return True
    return inside


def gear(cx, cy, body, tip, hole, teeth):
    """A cog: a disc of radius body with teeth reaching out to tip, and a hole."""
    step = 360 / teeth

    def inside(x, y):
        r = math.hypot(x - cx, y - cy)
        a = (math.degrees(math.atan2(y - cy, x - cx)) + step / 4) % step
        return hole <= r <= (tip if a < step / 2 else body)
    return inside


def draw_shapes(size, layers):
    """layers: ("fill", inside, fill, outline) or ("stroke", [(x, y), ...], colour)."""
    f = size / 16
    lw = max(1, size // 16)
    px = [[KEY["."]] * size for _ in range(size)]
    for layer in layers:
        if layer[0] == "fill":
            _, inside, fill, outline = layer
            mask = [[inside((i + 0.5) / f, (j + 0.5) / f) for i in range(size)]
                    for j in range(size)]

            def outside(i, j):
                return not (0 <= i < size and 0 <= j < size) or not mask[j][i]
            for j in range(size):
                for i in range(size):
                    if not mask[j][i]:
                        continue
                    rim = outline is not None and any(
                        outside(i + d * di, j + d * dj) for d in range(1, lw + 1)
                        for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                    colour = outline if rim else fill
                    if colour is not None:
                        px[j][i] = KEY[colour]
        else:
            _, points, colour = layer
            for (ax, ay), (bx, by) in zip(points, points[1:]):
                ax, ay, bx, by = ax * f, ay * f, bx * f, by * f
                dx, dy = bx - ax, by - ay
                for j in range(size):
                    for i in range(size):
                        x, y = i + 0.5, j + 0.5
                        t = 0.0
                        if dx or dy:
                            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy)
                                             / (dx * dx + dy * dy)))
                        if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (lw / 2) ** 2 + 1e-9:
                            px[j][i] = KEY[colour]
    return px


# Letters for the cell pictures as strokes through pixel centres of the 16-unit square: the
# five-by-seven letters above (three wide for the binary digits), as lines.
STROKES = {
    "3": (4, [[(0, 0), (4, 0), (4, 6), (0, 6)], [(1, 3), (4, 3)]]),
    "F": (4, [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]]),
    "6": (4, [[(4, 0), (0, 0), (0, 6), (4, 6), (4, 3), (0, 3)]]),
    "A": (4, [[(0, 6), (0, 1), (1, 0), (3, 0), (4, 1), (4, 6)], [(0, 3), (4, 3)]]),
    "b": (4, [[(0, 0), (0, 6), (4, 6), (4, 2), (0, 2)]]),
    "1": (2, [[(0, 1), (1, 0), (1, 6)], [(0, 6), (2, 6)]]),
    "0": (2, [[(0, 0), (2, 0), (2, 6), (0, 6), (0, 0)]]),
}


def cell_shapes(text, ink):
    """A grid cell, as cell_picture draws it: a white box with a navy frame, the text centred."""
    layers = [("fill", polygon((0.6, 2), (15.4, 2), (16, 2.6), (16, 13.4), (15.4, 14),
                               (0.6, 14), (0, 13.4), (0, 2.6)), "w", "n")]
    widths = [STROKES[c][0] + 1 for c in text]
    total = sum(widths) + len(text) - 1
    x0 = (16 - total + 1) // 2
    for c, w in zip(text, widths):
        for line in STROKES[c][1]:
            layers.append(("stroke", [(x0 + 0.5 + x, 4.5 + y) for x, y in line], ink))
        x0 += w + 1
    return layers


def lines(x0, x1, ys, colour):
    return [("stroke", [(x0, y), (x1, y)], colour) for y in ys]


def toolbar_shapes():
    """The twelve pictures of toolbar_pictures, in the same order, as shapes."""
    new = [("fill", polygon((3, 1), (11, 1), (15, 5), (15, 15), (3, 15)), "w", "k"),
           ("fill", polygon((10.5, 1), (15, 5.5), (10.5, 5.5)), "w", "k")]
    open_ = [("fill", polygon((0, 3), (6, 3), (7, 4.5), (14, 4.5), (14, 14), (0, 14)), "y", "k"),
             ("fill", rect(1.5, 5.5, 6, 14), "w", None),
             ("fill", polygon((3.5, 7.5), (16, 7.5), (13, 14), (0.5, 14)), "y", "k"),
             ("stroke", [(2, 13), (12.5, 13)], "o")]
    save = [("fill", rect(1, 1, 15, 15), "n", "k"),
            ("fill", rect(4, 1, 12, 8), "w", "k"),
            *lines(5.5, 10.5, (3.5, 5.5), "g"),
            ("fill", rect(4, 10, 12, 15), "g", "k"),
            ("fill", rect(9, 11.5, 11, 13.5), "n", None)]
    reload_ = [("fill", ring(8, 8.5, 6.6, 3.4, gap=(270, 330)), "G", "k"),
               ("fill", polygon((7.5, 0), (7.5, 7.5), (12.5, 3.75)), "G", "k")]
    cut = [("stroke", [(5, 1), (10.5, 10)], "k"), ("stroke", [(11, 1), (5.5, 10)], "k"),
           ("fill", ring(4.5, 12.3, 3, 1.4), "r", None),
           ("fill", ring(11.5, 12.3, 3, 1.4), "r", None)]
    copy = [("fill", rect(1, 1, 10, 11), "w", "k"), *lines(3, 8, (3.5, 5.5, 7.5), "n"),
            ("fill", rect(6, 5, 15, 15), "w", "k"), *lines(8, 13, (7.5, 9.5, 11.5, 13.5), "n")]
    paste = [("fill", rect(2, 2, 14, 15.5), "o", "k"),
             ("fill", rect(4, 4, 12, 14), "w", "k"), *lines(5.5, 10.5, (7, 9, 11), "n"),
             ("fill", rect(5.5, 0.5, 10.5, 4), "g", "k")]
    gear_ = [("fill", gear(8, 7.5, 5.2, 7.2, 2.2, 8), "g", "k")]
    return [new, open_, save, reload_, cut, copy, paste, gear_, cell_shapes("3F", "k"),
            cell_shapes("63", "k"), cell_shapes("101", "k"), cell_shapes("Ab", "b")]


def write_bmp4(path, pictures, size=16):
    """A bottom-up 4-bit BMP of the pictures (size x size each) placed side by side."""
    width, height = size * len(pictures), size

    stride = ((width * 4 + 31) // 32) * 4
    rows = []
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(0, width, 2):
            a = pictures[x // size][y][x % size]
            b = pictures[(x + 1) // size][y][(x + 1) % size]
            line.append((a << 4) | b)
        line += b"\0" * (stride - len(line))
        rows.append(bytes(line))
    pixels = b"".join(rows)
    palette = b"".join(struct.pack("<BBBB", bl, g, r, 0) for (r, g, bl) in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835,
                       16, 16)
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


# ---- Icons -------------------------------------------------------------------------------
# RGBA pictures; None is transparent.
INK = (0x20, 0x20, 0x28)
PAPER = (0xFF, 0xFF, 0xFF)
FOLD = (0xD8, 0xDC, 0xE4)
ADDRESS = (0x30, 0x60, 0xB0)
DIGIT = (0x30, 0x30, 0x38)
SELECT = (0x10, 0x30, 0x90)
SELECT_INK = (0xFF, 0xFF, 0xFF)
HEADER = (0xE8, 0xEC, 0xF4)
GRID = (0xB0, 0xB8, 0xC8)

# Three-by-five digits for the 32-pixel icons.
SMALL_DIGITS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"],
    "3": ["###", "..#", ".##", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "7": ["###", "..#", ".#.", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"],
    "9": ["###", "#.#", "###", "..#", "###"],
    "A": [".#.", "#.#", "###", "#.#", "#.#"],
    "C": ["###", "#..", "#..", "#..", "###"],
    "E": ["###", "#..", "##.", "#..", "###"],
    "F": ["###", "#..", "##.", "#..", "#.."],
}


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[None] * size for _ in range(size)]

    def set(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):  # a one-pixel outline, inclusive corners
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def text(self, x, y, s, c):
        for ch in s:
            for gy, row in enumerate(SMALL_DIGITS[ch]):
                for gx, bit in enumerate(row):
                    if bit == "#":
                        self.set(x + gx, y + gy, c)
            x += 4


def page(cv, x0, y0, x1, y1, fold):
    """A sheet of paper with a dog-eared top right corner."""
    cv.rect(x0, y0, x1, y1, PAPER)
    for i in range(fold):  # cut the corner away
        for x in range(x1 - fold + 1 + i, x1 + 1):
            cv.set(x, y0 + i, None)
    for x in range(x0, x1 - fold + 1):
        cv.set(x, y0, INK)
    for x in range(x0, x1 + 1):
        cv.set(x, y1, INK)
    for y in range(y0, y1 + 1):
        cv.set(x0, y, INK)
    for y in range(y0 + fold, y1 + 1):
        cv.set(x1, y, INK)
    for i in range(fold + 1):  # the diagonal and the folded flap
        cv.set(x1 - fold + i, y0 + i, INK)
    for y in range(y0 + 1, y0 + fold):
        for x in range(x1 - fold + 1, x1 - fold + (y - y0)):
            cv.set(x, y, FOLD)
    for x in range(x1 - fold, x1 + 1):
        cv.set(x, y0 + fold, INK)
    for y in range(y0, y0 + fold + 1):
        cv.set(x1 - fold, y, INK)


def main_icon(size):
    """A page of a hex dump: addresses in blue, byte pairs, one selected byte."""
    cv = Canvas(size)
    if size == 32:
        page(cv, 3, 1, 28, 30, 7)
        rows = [("0", "4F", "0A"), ("1", "E3", "7C"), ("2", "90", "FF")]
        for i, (addr, a, b) in enumerate(rows):
            y = 11 + i * 6
            cv.text(6, y, addr, ADDRESS)
            if i == 1:  # the selected cell
                cv.rect(10, y - 1, 18, y + 5, SELECT)
                cv.text(11, y, a, SELECT_INK)
            else:
                cv.text(11, y, a, DIGIT)
            cv.text(20, y, b, DIGIT)
        return cv
    page(cv, 1, 0, 14, 15, 4)
    # The address column and two byte cells per row, drawn as strokes.
    for i, y in enumerate((6, 9, 12)):
        cv.rect(3, y, 3, y + 1, ADDRESS)
        if i == 1:
            cv.rect(4, y - 1, 8, y + 2, SELECT)
            cv.rect(5, y, 7, y + 1, SELECT_INK)
        else:
            cv.rect(5, y, 7, y + 1, DIGIT)
        cv.rect(10, y, 12, y + 1, DIGIT)
    return cv


def about_icon(size):
    """A grid of byte cells under a column header, one cell selected."""
    cv = Canvas(size)
    if size == 32:
        x0, y0, x1, y1 = 3, 3, 27, 28
        cv.rect(x0, y0, x1, y1, PAPER)
        cv.rect(x0, y0, x1, y0 + 6, HEADER)
        cv.text(10, y0 + 1, "0", ADDRESS)
        cv.text(19, y0 + 1, "1", ADDRESS)
        values = [["4F", "0A"], ["E3", "7C"], ["90", "FF"]]
        for r, pair in enumerate(values):
            y = y0 + 7 + r * 6
            cv.rect(x0 + 1, y, x0 + 5, y + 5, HEADER)
            cv.text(x0 + 2, y + 1, str(r), ADDRESS)
            for c, v in enumerate(pair):
                x = x0 + 6 + c * 9 + 1
                if (r, c) == (1, 1):
                    cv.rect(x - 1, y, x + 7, y + 5, SELECT)
                    cv.text(x, y + 1, v, SELECT_INK)
                else:
                    cv.text(x, y + 1, v, DIGIT)
        for x in (x0 + 6, x0 + 15, x0 + 24):  # column lines
            for y in range(y0, y1 + 1):
                if cv.px[y][x] != SELECT:
                    cv.set(x, y, GRID)
        for y in range(y0 + 7, y1, 6):
            for x in range(x0, x1 + 1):
                if cv.px[y][x] != SELECT:
                    cv.set(x, y, GRID)
        cv.frame(x0, y0, x1, y1, INK)
        return cv
    x0, y0, x1, y1 = 0, 1, 15, 14
    cv.rect(x0, y0, x1, y1, PAPER)
    cv.rect(x0, y0, x1, y0 + 3, HEADER)
    for r in range(3):
        y = y0 + 4 + r * 3
        cv.rect(x0 + 1, y, x0 + 3, y + 2, HEADER)
        cv.set(x0 + 2, y + 1, ADDRESS)
        for c in range(2):
            x = x0 + 5 + c * 5
            if (r, c) == (1, 1):
                cv.rect(x - 1, y, x + 3, y + 2, SELECT)
                cv.rect(x, y + 1, x + 2, y + 1, SELECT_INK)
            else:
                cv.rect(x, y + 1, x + 2, y + 1, DIGIT)
    cv.frame(x0, y0, x1, y1, INK)
    return cv


def icon_image(cv):
    """One icon image: BITMAPINFOHEADER, 32-bit BGRA rows bottom-up, then the AND mask."""
    n = cv.size
    info = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    mask = bytearray()
    mask_stride = ((n + 31) // 32) * 4
    for y in range(n - 1, -1, -1):
        line = bytearray(mask_stride)
        for x in range(n):
            c = cv.px[y][x]
            if c is None:
                xor += b"\0\0\0\0"
                line[x // 8] |= 0x80 >> (x % 8)
            else:
                xor += bytes((c[2], c[1], c[0], 0xFF))
        mask += line
    return info + bytes(xor) + bytes(mask)


def write_ico(path, canvases):
    images = [icon_image(cv) for cv in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for cv, data in zip(canvases, images):
        out += struct.pack("<BBBBHHII", cv.size % 256, cv.size % 256, 0, 0, 1, 32, len(data),
                           offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def main():
    write_bmp4(os.path.join(HERE, "toolbar.bmp"), toolbar_pictures())
    for name, size in (("toolbar_150.bmp", 24), ("toolbar_200.bmp", 32)):
        write_bmp4(os.path.join(HERE, name),
                   [draw_shapes(size, layers) for layers in toolbar_shapes()], size)
    write_ico(os.path.join(HERE, "orvel.ico"), [main_icon(32), main_icon(16)])
    write_ico(os.path.join(HERE, "about.ico"), [about_icon(32), about_icon(16)])


if __name__ == "__main__":
    main()
