#!/usr/bin/env python3
"""Writes src/display_width_table.cpp, the columns a terminal gives each code
point, from the Unicode Character Database (Debian: unicode-data).

The width of a code point is 0 for the general categories Mn, Me and Cf
(U+00AD SOFT HYPHEN excepted), for the conjoining jamo U+1160..U+11FF and
for U+200B ZERO WIDTH SPACE; 2 for East_Asian_Width W and F; 1 for the
rest.  A mark that is also wide (U+302A, for one) takes 0: it joins the
character before it.  Only code points whose width is not 1 go into the
table, as sorted ranges of equal width.

  scripts/make-width-table.py            rewrite the table
  scripts/make-width-table.py --check    exit 0 when the table is what the
                                         data make, 1 when not, and 77 (a
                                         skip, to ctest) without the data
"""

import argparse
import difflib
import pathlib
import sys

UNICODE_VERSION = "15.0.0"
CODE_POINTS = 0x110000
ZERO_WIDTH_CATEGORIES = {"Mn", "Me", "Cf"}
ITEMS_PER_LINE = 4
SKIPPED = 77
ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLE = ROOT / "src" / "display_width_table.cpp"

HEAD = """\
// The display width of every code point that does not take one column:
// 0 for the general categories Mn, Me and Cf (but U+00AD), U+1160..U+11FF
// and U+200B; 2 for East_Asian_Width W and F.  Written by
// scripts/make-width-table.py from Unicode {version}'s UnicodeData.txt and
// EastAsianWidth.txt: run it again rather than edit this file.
#include <algorithm>
#include <iterator>

#include "display_width.hpp"

namespace {{

// Code points first to last take width columns.
struct WidthRange {{
    char32_t first : 21;
    char32_t last : 21;
    char32_t width : 2;
}};

// Sorted, disjoint and never adjacent with equal widths.
// clang-format off
constexpr WidthRange WIDTH_RANGES[] = {{
"""

TAIL = """\
};
// clang-format on

}  // namespace

int display_width(char32_t code_point) {
    const WidthRange* range =
        std::lower_bound(std::begin(WIDTH_RANGES), std::end(WIDTH_RANGES), code_point,
                         [](const WidthRange& item, char32_t value) { return item.last < value; });
    if (range == std::end(WIDTH_RANGES) || code_point < range->first) return 1;
    return static_cast<int>(range->width);
}
"""


def data_lines(path):
    """The fields of each data line of a UCD file, comments stripped."""
    with open(path, encoding="utf-8") as text:
        for line in text:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def code_point_range(field):
    first, _, last = field.partition("..")
    return int(first, 16), int(last or first, 16)


def missing_data(data):
    """Why data cannot make the table, or None when it can."""
    for name in ("UnicodeData.txt", "EastAsianWidth.txt"):
        if not (data / name).is_file():
            return f"no {data / name} (Debian: unicode-data)"
    with open(data / "EastAsianWidth.txt", encoding="utf-8") as text:
        first_line = text.readline().strip()
    if first_line != f"# EastAsianWidth-{UNICODE_VERSION}.txt":
        return f"{data} holds {first_line[2:]!r}, not Unicode {UNICODE_VERSION}"
    return None


def widths(data):
    """The width of every code point, as a list indexed by code point."""
    width = [1] * CODE_POINTS
    for field, value in data_lines(data / "EastAsianWidth.txt"):
        if value in ("W", "F"):
            first, last = code_point_range(field)
            width[first:last + 1] = [2] * (last + 1 - first)
    range_first = None
    for fields in data_lines(data / "UnicodeData.txt"):
        code_point, name, category = int(fields[0], 16), fields[1], fields[2]
        if name.endswith(", First>"):
            range_first = code_point
            continue
        first = range_first if name.endswith(", Last>") else code_point
        range_first = None
        if category in ZERO_WIDTH_CATEGORIES and code_point != 0xAD:
            width[first:code_point + 1] = [0] * (code_point + 1 - first)
    width[0x1160:0x1200] = [0] * (0x1200 - 0x1160)
    width[0x200B] = 0
    return width


def ranges(width):
    """(first, last, width) for each run of code points of one width but 1."""
    runs = []
    for code_point, columns in enumerate(width):
        if columns == 1:
            continue
        if runs and runs[-1][1] == code_point - 1 and runs[-1][2] == columns:
            runs[-1][1] = code_point
        else:
            runs.append([code_point, code_point, columns])
    return runs


def table_text(data):
    items = [f"{{0x{first:04X}, 0x{last:04X}, {columns}}},"
             for first, last, columns in ranges(widths(data))]
    size = max(len(item) for item in items)
    lines = []
    for at in range(0, len(items), ITEMS_PER_LINE):
        line = " ".join(item.ljust(size) for item in items[at:at + ITEMS_PER_LINE])
        lines.append("    " + line.rstrip() + "\n")
    return HEAD.format(version=UNICODE_VERSION) + "".join(lines) + TAIL


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--data", type=pathlib.Path, default=pathlib.Path("/usr/share/unicode"),
                        help="folder of UnicodeData.txt and EastAsianWidth.txt")
    parser.add_argument("--output", type=pathlib.Path, default=TABLE)
    parser.add_argument("--check", action="store_true",
                        help="compare the output file with the data instead of writing it")
    args = parser.parse_args()
    reason = missing_data(args.data)
    if reason and args.check:
        print(f"skipped: {reason}")
        return SKIPPED
    if reason:
        sys.exit(f"make-width-table: {reason}")
    text = table_text(args.data)
    if not args.check:
        args.output.write_text(text, encoding="utf-8", newline="\n")
        return 0
    committed = args.output.read_text(encoding="utf-8") if args.output.exists() else ""
    if committed == text:
        return 0
    sys.stdout.writelines(difflib.unified_diff(committed.splitlines(True), text.splitlines(True),
                                               str(args.output), "from the data"))
    print(f"{args.output} is not what the data make; run scripts/make-width-table.py")
    return 1


if __name__ == "__main__":
    sys.exit(main())
