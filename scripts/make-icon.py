#!/usr/bin/env python3
"""Writes rovarank's icon, a winners' podium (silver, gold and bronze blocks,
a star above the first place) on a blue rounded square:

- packaging/rovarank.ico, the icon of rovarank.exe, drawn in 16, 24, 32 and
  48 pixels (32-bit bitmaps) and 256 pixels (PNG);
- packaging/rovarank.svg, packaging/rovarank-48.png and
  packaging/rovarank-256.png, the page's desktop icon in the hicolor theme
  of the Debian package: the same shapes as vectors, and the same drawing
  as PNG.

Each pixel is sampled 4 x 4 times for smooth edges.

  scripts/make-icon.py            rewrite the icons that differ
  scripts/make-icon.py --check    exit 0 when the icons hold what this
                                  script draws, 1 when not (the pixels of
                                  the icon and the PNGs are compared, not
                                  their bytes, which depend on the zlib that
                                  compressed them; the SVG byte for byte)
"""

import argparse
import functools
import math
import pathlib
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
ICON = ROOT / "packaging" / "rovarank.ico"
SVG = ROOT / "packaging" / "rovarank.svg"
BITMAP_SIZES = [16, 24, 32, 48]
PNG_SIZE = 256
# The hicolor theme's sizes, each a PNG of its own.
THEME_PNGS = {size: ROOT / "packaging" / f"rovarank-{size}.png" for size in (48, 256)}
SAMPLES = 4

BACKGROUND = (31, 78, 140)
SILVER = (192, 199, 208)
GOLD = (242, 181, 29)
BRONZE = (200, 119, 58)
STAR = (255, 255, 255)


# The rounded square's margin and corner radius, in parts of the icon's side.
MARGIN = 0.03
RADIUS = 0.2


def in_rounded_square(x, y, margin=MARGIN, radius=RADIUS):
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


# The podium's blocks: left, top, right, bottom, in parts of the icon's side.
SILVER_BLOCK = (0.12, 0.52, 0.38, 0.84)
GOLD_BLOCK = (0.38, 0.44, 0.62, 0.84)
BRONZE_BLOCK = (0.62, 0.62, 0.88, 0.84)


def in_block(box):
    """The test of a point for a block (the blocks touch: each owns its left edge)."""
    left, top, right, bottom = box
    return lambda x, y: left <= x < right and top <= y <= bottom


# The layers from the bottom up: each a colour and a test of a point.
LAYERS = [
    (BACKGROUND, in_rounded_square),
    (SILVER, in_block(SILVER_BLOCK)),
    (GOLD, in_block(GOLD_BLOCK)),
    (BRONZE, in_block(BRONZE_BLOCK)),
    (STAR, lambda x, y: in_polygon(x, y, STAR_POINTS)),
]


def svg():
    """The same layers as vectors on a 100-unit square."""
    def number(value):
        return f"{100 * value:.3f}".rstrip("0").rstrip(".")

    def colour(rgb):
        return "#%02x%02x%02x" % rgb

    def block(rgb, box):
        left, top, right, bottom = box
        return (f'  <rect x="{number(left)}" y="{number(top)}" width="{number(right - left)}" '
                f'height="{number(bottom - top)}" fill="{colour(rgb)}"/>\n')
    star = " ".join(f"{number(x)},{number(y)}" for x, y in STAR_POINTS)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
            'viewBox="0 0 100 100">\n'
            f'  <rect x="{number(MARGIN)}" y="{number(MARGIN)}" width="{number(1 - 2 * MARGIN)}" '
            f'height="{number(1 - 2 * MARGIN)}" rx="{number(RADIUS)}" fill="{colour(BACKGROUND)}"/>\n'
            + block(SILVER, SILVER_BLOCK) + block(GOLD, GOLD_BLOCK) + block(BRONZE, BRONZE_BLOCK)
            + f'  <polygon points="{star}" fill="{colour(STAR)}"/>\n</svg>\n')


@functools.cache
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
            rows = png_pixels(data)
        else:
            body = data[40:40 + 4 * size * size]
            rows = [[(body[4 * (r * size + c) + 2], body[4 * (r * size + c) + 1],
                      body[4 * (r * size + c)], body[4 * (r * size + c) + 3]) for c in range(size)]
                    for r in reversed(range(size))]
        images.append((size, rows))
    return images


def png_pixels(data):
    """The rows of RGBA from the top of a PNG as png() writes it (8-bit RGBA,
    no filter)."""
    size = struct.unpack_from(">I", data, 16)[0]
    idat = b"".join(data[at + 8:at + 8 + struct.unpack_from(">I", data, at)[0]]
                    for at in chunk_offsets(data) if data[at + 4:at + 8] == b"IDAT")
    raw = zlib.decompress(idat)
    stride = 1 + 4 * size
    return [[tuple(raw[r * stride + 1 + 4 * c:r * stride + 5 + 4 * c]) for c in range(size)]
            for r in range(size)]


def chunk_offsets(data):
    at = 8
    while at < len(data):
        yield at
        at += 12 + struct.unpack_from(">I", data, at)[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare the icons with what this script draws")
    args = parser.parse_args()
    # Each file, what this script makes of it, and what of it is compared.
    files = [(ICON, icon(), pixels_of), (SVG, svg().encode(), bytes)]
    files += [(path, png(draw(size)), png_pixels) for size, path in THEME_PNGS.items()]
    stale = [(path, made) for path, made, compared in files
             if not path.exists() or compared(path.read_bytes()) != compared(made)]
    if args.check:
        for path, _ in stale:
            print(f"{path} is not what {sys.argv[0]} draws: run it again", file=sys.stderr)
        return 1 if stale else 0
    # A file that holds the drawing already keeps its bytes.
    for path, made in stale:
        path.write_bytes(made)
    return 0


if __name__ == "__main__":
    sys.exit(main())
