#!/usr/bin/env python3
"""Draws the small images the program ships in resources/ and writes them as PNG.

Run from anywhere: python3 tools/images/drawimages.py
Only the Python standard library is used; shapes are anti-aliased by sampling
each pixel on a 4 x 4 grid.
"""
import math
import os
import struct
import zlib

SAMPLES = 4


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [list(background) for _ in range(width * height)]

    def fill(self, inside, colour):
        """Blends colour over every pixel by the share of its samples inside the shape."""
        x0, y0, x1, y1 = inside.bounds
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)))):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                            hits += 1
                if hits:
                    self._blend(x, y, colour, hits / (SAMPLES * SAMPLES))

    def vertical_gradient(self, top, bottom):
        for y in range(self.height):
            t = y / max(1, self.height - 1)
            colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
            for x in range(self.width):
                self.pixels[y * self.width + x] = list(colour)

    def _blend(self, x, y, colour, coverage):
        r, g, b, a = colour
        alpha = a / 255 * coverage
        p = self.pixels[y * self.width + x]
        out_a = alpha + p[3] / 255 * (1 - alpha)
        if out_a <= 0:
            return
        for i, c in enumerate((r, g, b)):
            p[i] = (c * alpha + p[i] * p[3] / 255 * (1 - alpha)) / out_a
        p[3] = out_a * 255

    def png(self):
        rows = b""
        for y in range(self.height):
            rows += b"\x00" + bytes(
                max(0, min(255, round(c))) for x in range(self.width) for c in self.pixels[y * self.width + x])

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                + chunk(b"IEND", b""))


class Shape:
    def __init__(self, test, bounds):
        self.test = test
        self.bounds = bounds

    def __call__(self, x, y):
        return self.test(x, y)


def rect(x0, y0, x1, y1):
    return Shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, (x0, y0, x1, y1))


def rounded_rect(x0, y0, x1, y1, r):
    def test(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1
    return Shape(test, (x0, y0, x1, y1))


def circle(cx, cy, r):
    return Shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, r_outer, r_inner):
    return Shape(lambda x, y: r_inner ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r_outer ** 2,
                 (cx - r_outer, cy - r_outer, cx + r_outer, cy + r_outer))


def polygon(points):
    def test(x, y):
        inside = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return inside
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return Shape(test, (min(xs), min(ys), max(xs), max(ys)))


def curve(points, width):
    """A polyline of the given stroke width."""
    half = width / 2

    def distance(x, y, a, b):
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy)

    def test(x, y):
        return any(distance(x, y, a, b) <= half for a, b in zip(points, points[1:]))
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return Shape(test, (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half))


def octagon(cx, cy, r):
    return polygon([(cx + r * math.cos(math.pi / 8 + k * math.pi / 4), cy + r * math.sin(math.pi / 8 + k * math.pi / 4))
                    for k in range(8)])


def self_commissioning():
    """The wizard's side picture: a motor under measurement, with its wave form."""
    c = Canvas(116, 260)
    c.vertical_gradient((24, 64, 120), (150, 190, 230))
    # The motor: fins, body, terminal box, shaft and feet.
    for i in range(6):
        c.fill(rounded_rect(20, 132 + i * 9, 96, 137 + i * 9, 2), (120, 130, 140, 255))
    c.fill(rounded_rect(24, 128, 92, 186, 6), (170, 180, 190, 255))
    c.fill(rounded_rect(44, 112, 72, 130, 3), (90, 100, 110, 255))
    c.fill(rect(92, 152, 108, 160), (200, 205, 210, 255))
    c.fill(rect(26, 186, 40, 196), (90, 100, 110, 255))
    c.fill(rect(76, 186, 90, 196), (90, 100, 110, 255))
    c.fill(circle(58, 157, 14), (60, 70, 80, 255))
    c.fill(ring(58, 157, 10, 7), (240, 200, 40, 255))
    # The measured wave above it and a gauge below.
    wave = [(12 + x, 60 - 22 * math.sin(x / 92 * 4 * math.pi) * math.exp(-x / 120)) for x in range(0, 93)]
    c.fill(curve(wave, 3.0), (255, 220, 60, 255))
    c.fill(curve([(12, 60), (104, 60)], 1.0), (255, 255, 255, 140))
    c.fill(ring(58, 232, 20, 16), (255, 255, 255, 220))
    c.fill(curve([(58, 232), (70, 218)], 3.0), (230, 60, 40, 255))
    c.fill(circle(58, 232, 3), (255, 255, 255, 255))
    return c


def control_stop():
    """The button that ends manual control: a stop sign."""
    c = Canvas(32, 32)
    c.fill(octagon(16, 16, 15.5), (255, 255, 255, 255))
    c.fill(octagon(16, 16, 13.5), (200, 30, 30, 255))
    c.fill(rounded_rect(7, 13, 25, 19, 1.5), (255, 255, 255, 255))
    return c


# The main frame's tool bar pictures, 24 x 24, one plain motif each.
BLUE = (40, 90, 170, 255)
GREEN = (40, 150, 70, 255)
RED = (200, 40, 40, 255)
GREY = (90, 95, 105, 255)
PAPER = (250, 250, 245, 255)
YELLOW = (240, 190, 40, 255)


def tool_canvas():
    return Canvas(24, 24)


def page(c):
    c.fill(polygon([(5, 2), (15, 2), (20, 7), (20, 22), (5, 22)]), GREY)
    c.fill(polygon([(6, 3), (14.5, 3), (19, 7.5), (19, 21), (6, 21)]), PAPER)


def arrow_down(c, x, y0, y1, colour):
    c.fill(curve([(x, y0), (x, y1 - 3)], 3.0), colour)
    c.fill(polygon([(x - 5, y1 - 5), (x + 5, y1 - 5), (x, y1)]), colour)


def arrow_up(c, x, y0, y1, colour):
    c.fill(curve([(x, y1), (x, y0 + 3)], 3.0), colour)
    c.fill(polygon([(x - 5, y0 + 5), (x + 5, y0 + 5), (x, y0)]), colour)


def tool_transparent():
    return tool_canvas()


def tool_open():
    c = tool_canvas()
    c.fill(polygon([(2, 6), (9, 6), (11, 8), (20, 8), (20, 20), (2, 20)]), (200, 150, 40, 255))
    c.fill(polygon([(5, 11), (23, 11), (20, 20), (2, 20)]), YELLOW)
    return c


def tool_save():
    c = tool_canvas()
    c.fill(rounded_rect(3, 3, 21, 21, 2), BLUE)
    c.fill(rect(7, 3, 17, 10), PAPER)
    c.fill(rect(7, 14, 17, 21), (220, 225, 235, 255))
    return c


def plug(c, colour, apart):
    c.fill(rounded_rect(2, 9, 9 - apart, 15, 1.5), colour)
    c.fill(curve([(9 - apart, 10.5), (12 - apart, 10.5)], 1.5), colour)
    c.fill(curve([(9 - apart, 13.5), (12 - apart, 13.5)], 1.5), colour)
    c.fill(rounded_rect(12 + apart, 9, 22, 15, 1.5), colour)


def tool_connect():
    c = tool_canvas()
    plug(c, GREEN, 0)
    return c


def tool_disconnect():
    c = tool_canvas()
    plug(c, RED, 2)
    return c


def tool_import():
    c = tool_canvas()
    page(c)
    arrow_down(c, 12.5, 5, 19, GREEN)
    return c


def tool_export():
    c = tool_canvas()
    page(c)
    arrow_up(c, 12.5, 5, 19, BLUE)
    return c


def drive(c):
    c.fill(rounded_rect(5, 14, 19, 23, 2), GREY)
    c.fill(circle(9, 18.5, 1.5), (120, 220, 120, 255))


def tool_download():
    c = tool_canvas()
    drive(c)
    arrow_down(c, 12, 1, 13, BLUE)
    return c


def tool_fdownload():
    c = tool_canvas()
    drive(c)
    c.fill(rect(3, 2, 9, 10), PAPER)
    c.fill(curve([(3, 2), (9, 2), (9, 10), (3, 10), (3, 2)], 1.0), GREY)
    arrow_down(c, 15, 1, 13, BLUE)
    return c


def tool_read():
    c = tool_canvas()
    drive(c)
    arrow_up(c, 12, 1, 13, GREEN)
    return c


def tool_write():
    c = tool_canvas()
    drive(c)
    arrow_down(c, 12, 1, 13, RED)
    return c


def tool_help():
    c = tool_canvas()
    c.fill(circle(12, 12, 10), BLUE)
    c.fill(curve([(8.5, 9), (9.5, 6.5), (12, 5.5), (14.5, 6.5), (15.5, 9), (12, 12), (12, 14)], 2.5), PAPER)
    c.fill(circle(12, 18, 1.6), PAPER)
    return c


def tool_parameter():
    c = tool_canvas()
    page(c)
    for y in (7, 11, 15, 19):
        c.fill(curve([(8, y), (17, y)], 1.5), BLUE)
    return c


def tool_actualvalues():
    c = tool_canvas()
    c.fill(ring(12, 14, 10, 8), GREY)
    c.fill(curve([(12, 14), (18, 7)], 2.5), RED)
    c.fill(circle(12, 14, 2), GREY)
    return c


def tool_error():
    c = tool_canvas()
    c.fill(polygon([(12, 1.5), (23, 21.5), (1, 21.5)]), YELLOW)
    c.fill(curve([(12, 8), (12, 15)], 2.5), (30, 30, 30, 255))
    c.fill(circle(12, 18.5, 1.5), (30, 30, 30, 255))
    return c


def tool_control():
    c = tool_canvas()
    c.fill(ring(12, 12, 10, 6), GREY)
    for k in range(8):
        a = k * math.pi / 4
        c.fill(circle(12 + 10 * math.cos(a), 12 + 10 * math.sin(a), 2.2), GREY)
    c.fill(polygon([(10, 8), (16, 12), (10, 16)]), GREEN)
    return c


def tool_oscilloscope():
    c = tool_canvas()
    c.fill(rounded_rect(1, 3, 23, 21, 2), (30, 40, 50, 255))
    wave = [(3 + x / 2, 12 - 6 * math.sin(x / 36 * 2 * math.pi)) for x in range(0, 37)]
    c.fill(curve(wave, 1.8), (90, 230, 120, 255))
    return c


TOOL_PICTURES = (
    ("transparent.png", tool_transparent), ("open.png", tool_open), ("save.png", tool_save),
    ("connect.png", tool_connect), ("disconnect.png", tool_disconnect), ("import.png", tool_import),
    ("export.png", tool_export), ("download.png", tool_download), ("fdownload.png", tool_fdownload),
    ("read.png", tool_read), ("write.png", tool_write), ("help.png", tool_help),
    ("parameter.png", tool_parameter), ("actualvalues.png", tool_actualvalues), ("error.png", tool_error),
    ("control.png", tool_control), ("oscilloscope.png", tool_oscilloscope),
)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
    for name, draw in (("selfcom.png", self_commissioning), ("controlstop.png", control_stop)) + TOOL_PICTURES:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(draw().png())


if __name__ == "__main__":
    main()
