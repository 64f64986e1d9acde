#!/usr/bin/env python3
"""Draws the plate library's bitmaps and writes them beside this script as .bmp files.

Every bitmap a window of the library names by resource ("OpenBtmp", "ZoomPiuBtmp",
"KVRBTMP_SpuntatoYes", ...) is drawn here from simple shapes, written as an uncompressed
24-bit Windows bitmap and compiled into the library through bitmaps.qrc. Run it again
after changing a drawing (python3 makebitmaps.py); the output is the same byte for byte
on every machine, so the committed files only change when a drawing does.

The tool bar icons are 16 x 16 on the light grey RGB(192,192,192) that the tool window's
hover image replaces by its own background.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

GREY = (192, 192, 192)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
DARK = (64, 64, 64)
MID = (128, 128, 128)
LIGHT = (224, 224, 224)
BLUE = (0, 70, 200)
PALE_BLUE = (150, 180, 240)
RED = (200, 20, 20)
PALE_RED = (250, 170, 170)
GREEN = (0, 140, 40)
YELLOW = (240, 200, 60)
OCHRE = (170, 120, 20)
NAVY = (20, 40, 120)
ORANGE = (240, 130, 20)

# A 3 x 5 font for the few letters the icons carry.
GLYPHS = {
    "P": ["##.", "#.#", "##.", "#..", "#.."],
    "F": ["###", "#..", "##.", "#..", "#.."],
}


class Canvas:
    def __init__(self, w, h, bg=GREY):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        """Every pixel of the rectangle, both corners included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c):
        """Bresenham, both ends included."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polyline(self, points, c):
        for (a, b) in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], c)

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + r:
                    self.put(x, y, c)

    def ring(self, cx, cy, r, c):
        for y in range(cy - r - 1, cy + r + 2):
            for x in range(cx - r - 1, cx + r + 2):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if r * r - r <= d <= r * r + r:
                    self.put(x, y, c)

    def glyph(self, ch, x, y, c):
        for j, row in enumerate(GLYPHS[ch]):
            for i, bit in enumerate(row):
                if bit == "#":
                    self.put(x + i, y + j, c)

    def blit(self, other, x, y):
        for j in range(other.h):
            for i in range(other.w):
                self.put(x + i, y + j, other.px[j][i])

    def bmp(self):
        """An uncompressed 24-bit bitmap file, rows bottom first, each padded to 4 bytes."""
        stride = (self.w * 3 + 3) // 4 * 4
        rows = b""
        for y in range(self.h - 1, -1, -1):
            row = b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in self.px[y])
            rows += row + b"\0" * (stride - len(row))
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
        head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
        return head + info + rows


# ---- the tool bar icons (16 x 16) ----

def plates(letter, colour, chosen):
    """The four plates seen from above (front on top, left on the left), the chosen ones
    filled, and P (weight) or F (brake force) beside them."""
    c = Canvas(16, 16)
    c.glyph(letter, 1, 5, colour)
    spots = [(6, 2), (11, 2), (6, 9), (11, 9)]
    for i, (x, y) in enumerate(spots, 1):
        c.fill(x, y, x + 3, y + 4, colour if i in chosen else WHITE)
        c.frame(x, y, x + 3, y + 4, DARK)
    return c


def axes(c):
    c.line(2, 1, 2, 13, DARK)
    c.line(2, 13, 14, 13, DARK)


def integral():
    c = Canvas(16, 16)
    axes(c)
    curve = [(3, 12), (5, 9), (7, 4), (9, 3), (11, 6), (13, 11), (14, 12)]
    # The zone under the middle of the curve.
    for x in range(6, 12):
        top = {6: 7, 7: 4, 8: 4, 9: 3, 10: 5, 11: 6}[x]
        c.fill(x, top + 1, x, 12, PALE_RED)
    c.polyline(curve, RED)
    return c


def points():
    c = Canvas(16, 16)
    axes(c)
    pts = [(4, 10), (7, 5), (10, 8), (13, 3)]
    c.polyline(pts, BLUE)
    for (x, y) in pts:
        c.fill(x - 1, y - 1, x, y, BLACK)
    return c


def lens(inside):
    """A magnifying glass; inside(c) draws in its round glass, centred at (6, 6)."""
    c = Canvas(16, 16)
    c.disc(6, 6, 4, WHITE)
    c.ring(6, 6, 5, BLACK)
    for d in range(0, 5):
        c.fill(10 + d, 10 + d, 11 + d, 11 + d, OCHRE)
    inside(c)
    return c


def plus(c):
    c.line(4, 6, 8, 6, BLACK)
    c.line(6, 4, 6, 8, BLACK)


def minus(c):
    c.line(4, 6, 8, 6, BLACK)


def window(c):
    c.frame(4, 4, 8, 8, BLUE)


def previous(c):
    c.line(4, 6, 8, 6, GREEN)
    c.line(5, 5, 5, 7, GREEN)
    c.put(6, 4, GREEN)
    c.put(6, 8, GREEN)


def custom(c):
    c.line(4, 4, 8, 8, RED)
    c.line(4, 8, 8, 4, RED)
    c.line(6, 3, 6, 9, RED)


def pan():
    c = Canvas(16, 16)
    c.line(7, 1, 7, 14, BLACK)
    c.line(1, 7, 14, 7, BLACK)
    for d in (1, 2):
        c.line(7 - d, 1 + d, 7 + d, 1 + d, BLACK)      # up
        c.line(7 - d, 14 - d, 7 + d, 14 - d, BLACK)    # down
        c.line(1 + d, 7 - d, 1 + d, 7 + d, BLACK)      # left
        c.line(14 - d, 7 - d, 14 - d, 7 + d, BLACK)    # right
    return c


def sheet(c, x0, y0, x1, y1):
    c.fill(x0, y0, x1, y1, WHITE)
    for x in range(x0 + 3, x1, 3):
        c.line(x, y0 + 1, x, y1 - 1, LIGHT)
    for y in range(y0 + 3, y1, 3):
        c.line(x0 + 1, y, x1 - 1, y, LIGHT)
    c.frame(x0, y0, x1, y1, DARK)


def edit():
    c = Canvas(16, 16)
    sheet(c, 1, 1, 11, 14)
    for d in range(0, 6):
        c.fill(8 + d - 1, 12 - d - 1, 8 + d, 12 - d, YELLOW)
    c.line(6, 13, 7, 12, BLACK)
    c.put(14, 5, DARK)
    c.put(13, 4, DARK)
    return c


def palette(c, x, y, colours):
    for i, col in enumerate(colours):
        px, py = x + (i % 2) * 5, y + (i // 2) * 5
        c.fill(px, py, px + 3, py + 3, col)
        c.frame(px, py, px + 3, py + 3, DARK)


LIGHT_SET = [(242, 247, 247), (170, 170, 170), (244, 244, 244), (63, 106, 106)]


def colours():
    c = Canvas(16, 16)
    palette(c, 2, 2, [WHITE, (242, 247, 247), (220, 220, 220), (244, 244, 244)])
    c.line(1, 13, 14, 13, DARK)
    return c


def load_colours():
    c = Canvas(16, 16)
    palette(c, 1, 6, LIGHT_SET)
    c.line(13, 1, 13, 8, GREEN)
    c.line(11, 6, 15, 6, GREEN)
    c.line(12, 7, 14, 7, GREEN)
    return c


def floppy(c, x, y, s):
    """A disk of side s at (x, y)."""
    c.fill(x, y, x + s - 1, y + s - 1, NAVY)
    c.fill(x + 2, y, x + s - 3, y + s // 3, WHITE)
    c.fill(x + 3, y + s - s // 3, x + s - 4, y + s - 1, MID)


def save_colours():
    c = Canvas(16, 16)
    palette(c, 1, 1, LIGHT_SET)
    floppy(c, 9, 9, 7)
    return c


def folder():
    c = Canvas(16, 16)
    c.fill(1, 4, 6, 5, OCHRE)
    c.fill(1, 5, 13, 13, YELLOW)
    c.frame(1, 5, 13, 13, OCHRE)
    c.line(3, 8, 15, 8, OCHRE)
    c.line(15, 8, 13, 13, OCHRE)
    return c


def save():
    c = Canvas(16, 16)
    floppy(c, 1, 1, 14)
    c.frame(1, 1, 14, 14, BLACK)
    return c


# ---- the kernel's tool bitmaps: a raised (Off) and a pressed (On) button of 20 x 20 ----

def button(icon, pressed):
    c = Canvas(20, 20, (160, 160, 160) if pressed else GREY)
    c.blit(icon, 3 if pressed else 2, 3 if pressed else 2)
    top, bottom = (DARK, WHITE) if pressed else (WHITE, DARK)
    c.line(0, 0, 19, 0, top)
    c.line(0, 0, 0, 19, top)
    c.line(19, 1, 19, 19, bottom)
    c.line(1, 19, 19, 19, bottom)
    return c


# ---- the check-tree images (24 x 16, on the white of a tree view) ----

def check(state):
    c = Canvas(24, 16, WHITE)
    if state == "node":
        c.fill(6, 4, 10, 5, OCHRE)
        c.fill(6, 5, 17, 13, YELLOW)
        c.frame(6, 5, 17, 13, OCHRE)
        return c
    c.fill(6, 2, 18, 14, WHITE)
    c.frame(6, 2, 18, 14, DARK)
    if state == "yes":
        c.polyline([(8, 8), (11, 11), (16, 4)], BLACK)
        c.polyline([(8, 9), (11, 12), (16, 5)], BLACK)
    return c


# ---- the kernel's extra bitmap (32 x 32): a vehicle wheel on two force plates ----

def emblem():
    c = Canvas(32, 32, WHITE)
    c.fill(0, 0, 31, 31, (40, 80, 170))
    c.fill(3, 23, 14, 27, LIGHT)
    c.fill(17, 23, 28, 27, LIGHT)
    c.frame(3, 23, 14, 27, DARK)
    c.frame(17, 23, 28, 27, DARK)
    c.disc(15, 13, 9, BLACK)
    c.disc(15, 13, 4, MID)
    c.disc(15, 13, 1, WHITE)
    c.line(2, 29, 29, 29, ORANGE)
    return c


# ---- the document footer's logos: a bridge (first) and a band (second), in colour, ----
# ---- stylised in one colour, and stylised in black and white                          ----

def bridge(style):
    deck, arch, water = {
        "colour": (ORANGE, NAVY, PALE_BLUE),
        "stylised": (NAVY, NAVY, WHITE),
        "bw": (BLACK, BLACK, WHITE),
    }[style]
    c = Canvas(162, 77, WHITE)
    if water != WHITE:
        c.fill(0, 62, 161, 76, water)
    c.fill(4, 30, 157, 35, deck)
    for x0 in (10, 60, 110):
        # A half ellipse under the deck between x0 and x0 + 42.
        for x in range(x0, x0 + 43):
            t = (x - x0 - 21) / 21.0
            top = 70 - int(round(24 * (1 - t * t) ** 0.5))
            c.fill(x, top, x, top + 2, arch)
        c.fill(x0, 36, x0 + 2, 70, arch)
        c.fill(x0 + 40, 36, x0 + 42, 70, arch)
    c.fill(4, 8, 9, 29, deck)
    c.fill(152, 8, 157, 29, deck)
    c.line(6, 8, 80, 28, deck)
    c.line(155, 8, 81, 28, deck)
    return c


def band(style):
    first, second = {
        "colour": (NAVY, ORANGE),
        "stylised": (NAVY, NAVY),
        "bw": (BLACK, BLACK),
    }[style]
    c = Canvas(320, 77, WHITE)
    c.fill(0, 30, 319, 37, first)
    c.fill(0, 44, 319, 46, second)
    c.fill(0, 52, 319, 52, first)
    return c


def bitmaps():
    icons = {
        "OpenBtmp": folder(),
        "SaveBtmp": save(),
        "GraphPesoTotBtmp": plates("P", BLUE, (1, 2, 3, 4)),
        "GraphFrenoTotBtmp": plates("F", RED, (1, 2, 3, 4)),
        "ShowIntegraleBtmp": integral(),
        "ShowPuntiBtmp": points(),
        "ZoomPiuBtmp": lens(plus),
        "ZoomMenoBtmp": lens(minus),
        "ZoomWin": lens(window),
        "ZoomPreviousBtmp": lens(previous),
        "PanBtmp": pan(),
        "EditBtmp": edit(),
        "ColoriBtmp": colours(),
        "LoadColorsBtmp": load_colours(),
        "SaveColorsBtmp": save_colours(),
    }
    for i in range(1, 5):
        icons["GraphPesoCella%dBtmp" % i] = plates("P", BLUE, (i,))
        icons["GraphFrenoCella%dBtmp" % i] = plates("F", RED, (i,))
    out = dict(icons)
    for name, icon in (("Pan", pan()), ("ZoomPlus", lens(plus)), ("ZoomMinus", lens(minus)),
                       ("ZoomWin", lens(window)), ("ZoomCustom", lens(custom))):
        out["kvrBtmp%sOn" % name] = button(icon, True)
        out["kvrBtmp%sOff" % name] = button(icon, False)
    out["kvr32Bitmpap"] = emblem()
    out["KVRBTMP_SpuntatoNo"] = check("no")
    out["KVRBTMP_SpuntatoNode"] = check("node")
    out["KVRBTMP_SpuntatoYes"] = check("yes")
    for kind, style in (("ColoriBtmp", "colour"), ("StilizzataBtmp", "stylised"), ("Stilizzata_bnBtmp", "bw")):
        out["FendorPonte01_" + kind] = bridge(style)
        out["FendorPonte02_" + kind] = band(style)
    return out


def main():
    names = []
    for name, canvas in sorted(bitmaps().items()):
        with open(os.path.join(HERE, name + ".bmp"), "wb") as f:
            f.write(canvas.bmp())
        names.append(name)
    with open(os.path.join(HERE, "bitmaps.qrc"), "w", newline="\n") as f:
        f.write("<!-- The library's bitmaps, drawn by makebitmaps.py. -->\n<RCC>\n"
                "  <qresource prefix=\"/kvrbitmaps\">\n")
        for name in names:
            f.write("    <file>%s.bmp</file>\n" % name)
        f.write("  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
