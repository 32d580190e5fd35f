#!/usr/bin/env python3
"""Writes packaging/rovarank.ico, the icon of rovarank.exe: a winners' podium
(silver, gold and bronze blocks, a star above the first place) on a blue
rounded square, drawn here in 16, 24, 32 and 48 pixels (32-bit bitmaps) and
256 pixels (PNG), each pixel sampled 4 x 4 times for smooth edges.

  scripts/make-icon.py            rewrite the icon
  scripts/make-icon.py --check    exit 0 when the icon holds what this
                                  script draws, 1 when not (the pixels are
                                  compared, not the bytes, which depend on
                                  the zlib that compressed the PNG)
"""

import argparse
import math
import pathlib
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
ICON = ROOT / "packaging" / "rovarank.ico"
BITMAP_SIZES = [16, 24, 32, 48]
PNG_SIZE = 256
SAMPLES = 4

BACKGROUND = (31, 78, 140)
SILVER = (192, 199, 208)
GOLD = (242, 181, 29)
BRONZE = (200, 119, 58)
STAR = (255, 255, 255)


def in_rounded_square(x, y, margin=0.03, radius=0.2):
    low, high = margin + radius, 1 - margin - radius
    dx = max(low - x, 0, x - high)
    dy = max(low - y, 0, y - high)
    return margin <= x <= 1 - margin and margin <= y <= 1 - margin and dx * dx + dy * dy <= radius**2


def star_points(cx=0.5, cy=0.25, outer=0.15, inner=0.062):
    points = []
    for i in range(10):
        angle = -math.pi / 2 + i * math.pi / 5
        r = outer if i % 2 == 0 else inner
        points.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    return points


STAR_POINTS = star_points()


def in_polygon(x, y, points):
    inside = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


# The layers from the bottom up: each a colour and a test of a point.
LAYERS = [
    (BACKGROUND, in_rounded_square),
    (SILVER, lambda x, y: 0.12 <= x < 0.38 and 0.52 <= y <= 0.84),
    (GOLD, lambda x, y: 0.38 <= x < 0.62 and 0.44 <= y <= 0.84),
    (BRONZE, lambda x, y: 0.62 <= x <= 0.88 and 0.62 <= y <= 0.84),
    (STAR, lambda x, y: in_polygon(x, y, STAR_POINTS)),
]


def draw(size):
    """Rows of (red, green, blue, alpha) from the top, straight alpha."""
    rows = []
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    for row in range(size):
        pixels = []
        for column in range(size):
            red = green = blue = covered = 0
            for oy in offsets:
                for ox in offsets:
                    x, y = (column + ox) / size, (row + oy) / size
                    colour = None
                    for layer_colour, test in LAYERS:
                        if test(x, y):
                            colour = layer_colour
                    if colour is not None:
                        red, green, blue, covered = (red + colour[0], green + colour[1],
                                                     blue + colour[2], covered + 1)
            if covered == 0:
                pixels.append((0, 0, 0, 0))
            else:
                alpha = round(255 * covered / SAMPLES**2)
                pixels.append((round(red / covered), round(green / covered),
                               round(blue / covered), alpha))
        rows.append(pixels)
    return rows


def bitmap(rows):
    """A 32-bit DIB as an icon holds it: the header with twice the height,
    the pixels bottom up in BGRA, then the 1-bit mask (1: transparent)."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_row_bytes = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row_bytes)
        for column, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[column // 8] |= 0x80 >> (column % 8)
        mask += bits
    return header + pixels + bytes(mask)


def png(rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    size = len(rows)
    raw = b"".join(b"\0" + b"".join(bytes(pixel) for pixel in row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon():
    images = [(size, bitmap(draw(size))) for size in BITMAP_SIZES]
    images.append((PNG_SIZE, png(draw(PNG_SIZE))))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def pixels_of(ico):
    """Each image of an icon as (size, rows of RGBA from the top)."""
    count = struct.unpack_from("<H", ico, 4)[0]
    images = []
    for i in range(count):
        width, _, _, _, _, _, length, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        data = ico[offset:offset + length]
        size = width or 256
        if data.startswith(b"\x89PNG"):
            idat = b"".join(data[at + 8:at + 8 + struct.unpack_from(">I", data, at)[0]]
                            for at in chunk_offsets(data) if data[at + 4:at + 8] == b"IDAT")
            raw = zlib.decompress(idat)
            stride = 1 + 4 * size
            rows = [[tuple(raw[r * stride + 1 + 4 * c:r * stride + 5 + 4 * c]) for c in range(size)]
                    for r in range(size)]
        else:
            body = data[40:40 + 4 * size * size]
            rows = [[(body[4 * (r * size + c) + 2], body[4 * (r * size + c) + 1],
                      body[4 * (r * size + c)], body[4 * (r * size + c) + 3]) for c in range(size)]
                    for r in reversed(range(size))]
        images.append((size, rows))
    return images


def chunk_offsets(data):
    at = 8
    while at < len(data):
        yield at
        at += 12 + struct.unpack_from(">I", data, at)[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare the icon with what this script draws")
    args = parser.parse_args()
    made = icon()
    if args.check:
        if not ICON.exists() or pixels_of(ICON.read_bytes()) != pixels_of(made):
            print(f"{ICON} is not what {sys.argv[0]} draws: run it again", file=sys.stderr)
            return 1
        return 0
    ICON.write_bytes(made)
    return 0


if __name__ == "__main__":
    sys.exit(main())
