#!/usr/bin/env python3
"""Draws the maker's logo for the editor page header: a rounded "D" crossed by a
curved flight path that ends in a ball. Standard library only, so it runs on any
machine that builds the project; the output is deterministic byte for byte.

Usage: scripts/make-logo.py [output.png]   (default: web/assets/delka-logo.png)
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 329, 298  # pixels; the page scales it to 28 px high

# Letter "D": a box on the left joined to a circle on the right.
D_LEFT, D_TOP, D_BOTTOM = 40.0, 24.0, 274.0
D_CX, D_CY, D_R = 165.0, 149.0, 125.0
D_CORNER = 22.0  # px, rounding of the two left corners
STROKE = 48.0  # px, thickness of the letter

# Flight path: a circular arc from lower left to upper right, ending in the ball.
ARC_START = (18.0, 250.0)
ARC_END = (262.0, 92.0)
ARC_RADIUS = 300.0  # px
ARC_HALF_WIDTH = 8.0  # px
ARC_GAP = 7.0  # px of transparent gap cut into the letter on each side of the path
BALL_R = 30.0  # px
BALL_RING = 6.0  # px

BLUE_A = (0x4A, 0x88, 0xDE)
BLUE_B = (0x2A, 0x63, 0xB4)
ORANGE = (0xF2, 0xA0, 0x3C)
INK = (0x1F, 0x2A, 0x35)
WHITE = (0xFF, 0xFF, 0xFF)


def box_distance(px, py, x0, y0, x1, y1, radius):
    """Signed distance to an axis-aligned rounded box (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def circle_distance(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def left_half(px, py, x0, y0, y1, radius):
    """The letter's straight part: rounded on the left, cut square where the bowl begins."""
    reach = D_R  # px past the cut, so the box's right-hand corners never show
    return max(box_distance(px, py, x0, y0, D_CX + reach, y1, radius), px - D_CX)


def letter_distance(px, py):
    inset = STROKE
    outer = min(left_half(px, py, D_LEFT, D_TOP, D_BOTTOM, D_CORNER),
                circle_distance(px, py, D_CX, D_CY, D_R))
    inner = min(left_half(px, py, D_LEFT + inset, D_TOP + inset, D_BOTTOM - inset, 4.0),
                circle_distance(px, py, D_CX, D_CY, D_R - inset))
    return max(outer, -inner)


def arc_centre():
    """Centre of the circle through both arc ends, on the lower-right side."""
    (ax, ay), (bx, by) = ARC_START, ARC_END
    mx, my = (ax + bx) / 2, (ay + by) / 2
    half = math.hypot(bx - ax, by - ay) / 2
    along = math.sqrt(ARC_RADIUS * ARC_RADIUS - half * half)
    nx, ny = (by - ay) / (2 * half), -(bx - ax) / (2 * half)
    if ny < 0:  # keep the centre below the chord so the path bows upward
        nx, ny = -nx, -ny
    return mx + nx * along, my + ny * along


ARC_C = arc_centre()
ARC_A0 = math.atan2(ARC_START[1] - ARC_C[1], ARC_START[0] - ARC_C[0])
ARC_A1 = math.atan2(ARC_END[1] - ARC_C[1], ARC_END[0] - ARC_C[0])


def arc_distance(px, py):
    """Distance to the arc's centre line (round ends)."""
    angle = math.atan2(py - ARC_C[1], px - ARC_C[0])
    lo, hi = min(ARC_A0, ARC_A1), max(ARC_A0, ARC_A1)
    if lo <= angle <= hi:
        return abs(math.hypot(px - ARC_C[0], py - ARC_C[1]) - ARC_RADIUS)
    return min(math.hypot(px - ARC_START[0], py - ARC_START[1]),
               math.hypot(px - ARC_END[0], py - ARC_END[1]))


def coverage(distance):
    """Anti-aliased pixel coverage of a shape from its signed distance."""
    return min(max(0.5 - distance, 0.0), 1.0)


def over(dst, colour, alpha):
    """Premultiplied source-over of a flat colour."""
    r, g, b, a = dst
    k = 1.0 - alpha
    return (colour[0] * alpha + r * k, colour[1] * alpha + g * k,
            colour[2] * alpha + b * k, alpha + a * k)


def shade(px, py):
    t = min(max(((px - D_LEFT) + (py - D_TOP)) / (2 * D_R + D_BOTTOM - D_TOP), 0.0), 1.0)
    blue = tuple(BLUE_A[i] + (BLUE_B[i] - BLUE_A[i]) * t for i in range(3))
    x, y = px + 0.5, py + 0.5
    arc = arc_distance(x, y)
    ball = circle_distance(x, y, ARC_END[0], ARC_END[1], BALL_R)

    letter = coverage(letter_distance(x, y))
    letter *= 1.0 - coverage(arc - ARC_HALF_WIDTH - ARC_GAP)
    letter *= 1.0 - coverage(ball - ARC_GAP)
    pixel = over((0.0, 0.0, 0.0, 0.0), blue, letter)
    pixel = over(pixel, ORANGE, coverage(arc - ARC_HALF_WIDTH))
    pixel = over(pixel, INK, coverage(ball))
    pixel = over(pixel, WHITE, coverage(ball + BALL_RING))
    patch = circle_distance(x, y, ARC_END[0] - 3.0, ARC_END[1] + 2.0, 8.0)
    pixel = over(pixel, INK, coverage(patch))
    return pixel


def to_bytes(pixel):
    r, g, b, a = pixel
    if a <= 0.0:
        return bytes((0, 0, 0, 0))
    return bytes((round(r / a), round(g / a), round(b / a), round(a * 255)))


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "web", "assets", "delka-logo.png")
    rows = [b"".join(to_bytes(shade(x, y)) for x in range(WIDTH)) for y in range(HEIGHT)]
    with open(out, "wb") as f:
        f.write(png(WIDTH, HEIGHT, rows))


if __name__ == "__main__":
    main()
