#!/usr/bin/env python3
"""Draws the background pictures of the shipped cockpit screens (plain
shapes, no text: labels are Text items of the screen so they can be
translated). Run from the repository root; writes resources/schematics/*.png."""
import struct
import zlib


class Picture:
    def __init__(self, width, height, top, bottom):
        self.width, self.height = width, height
        self.rows = []
        for y in range(height):
            t = y / max(height - 1, 1)
            colour = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
            self.rows.append([colour] * width)

    def box(self, x0, y0, x1, y1, colour):
        for y in range(max(y0, 0), min(y1, self.height)):
            row = self.rows[y]
            for x in range(max(x0, 0), min(x1, self.width)):
                row[x] = colour

    def frame(self, x0, y0, x1, y1, colour, width=2):
        self.box(x0, y0, x1, y0 + width, colour)
        self.box(x0, y1 - width, x1, y1, colour)
        self.box(x0, y0, x0 + width, y1, colour)
        self.box(x1 - width, y0, x1, y1, colour)

    def disc(self, cx, cy, radius, colour):
        for y in range(cy - radius, cy + radius + 1):
            for x in range(cx - radius, cx + radius + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius and 0 <= x < self.width and 0 <= y < self.height:
                    self.rows[y][x] = colour

    def save(self, path):
        raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in self.rows)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                      + chunk(b"IEND", b""))


STEEL, DARK, CARD, ACCENT, CABLE = (96, 110, 128), (52, 60, 72), (232, 232, 232), (170, 200, 228), (40, 40, 40)


def drive(p, x, y):
    p.box(x, y, x + 160, y + 260, STEEL)
    p.frame(x, y, x + 160, y + 260, DARK, 3)
    p.box(x + 20, y + 24, x + 140, y + 84, (20, 40, 30))  # display
    for i in range(3):
        p.disc(x + 40 + i * 40, y + 120, 9, (200, 200, 200))
    for i in range(6):
        p.box(x + 20, y + 150 + i * 16, x + 140, y + 156 + i * 16, DARK)  # cooling slots


def motor(p, x, y):
    p.box(x, y, x + 200, y + 120, (70, 90, 110))
    for i in range(9):
        p.box(x + 10 + i * 20, y, x + 16 + i * 20, y + 120, (58, 74, 92))  # fins
    p.frame(x, y, x + 200, y + 120, DARK, 3)
    p.box(x + 200, y + 50, x + 250, y + 70, (150, 150, 150))  # shaft
    p.box(x + 60, y - 30, x + 120, y, DARK)  # terminal box


def welcome():
    p = Picture(800, 500, (220, 222, 226), (238, 242, 245))
    p.box(40, 40, 760, 460, CARD)
    p.frame(40, 40, 760, 460, (200, 200, 200), 1)
    p.box(40, 40, 760, 100, ACCENT)
    drive(p, 110, 160)
    p.box(270, 280, 430, 286, CABLE)
    motor(p, 430, 220)
    p.save("resources/schematics/welcome.png")


def standard():
    p = Picture(1000, 600, (220, 222, 226), (238, 242, 245))
    p.box(30, 30, 970, 570, CARD)
    p.frame(30, 30, 970, 570, (200, 200, 200), 1)
    p.box(30, 30, 970, 80, ACCENT)
    drive(p, 90, 170)
    p.box(250, 300, 560, 306, CABLE)
    motor(p, 560, 240)
    p.frame(460, 390, 950, 540, (170, 170, 170), 1)  # value card: room for five rated values
    p.save("resources/schematics/standard.png")


if __name__ == "__main__":
    welcome()
    standard()
