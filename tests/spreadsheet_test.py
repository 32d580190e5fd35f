#!/usr/bin/env python3
"""The CSV and the grid opened in LibreOffice Calc, told to split fields on
semicolons as well as commas (as a spreadsheet in a locale whose decimal
mark is the comma may be): every name holding a semicolon stays one cell,
the name as text, and no cell is a formula.

Usage: spreadsheet_test.py PROGRAM SOFFICE

Calc runs headless in a profile of its own, made afresh in the test's
folder, so runs side by side and a machine that never ran it both work.
"""
import csv
import io
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import data_formats_test as formats
from data_formats_test import run, write_entrant

SOFFICE = None
# Comma and semicolon as separators, the quote as text delimiter, UTF-8,
# from the first line.
IMPORT = "CSV:44/59,34,76,1"
TABLE = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
TEXT = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
NAMES = ["x;=1+1", "=2;3", "b;@SUM(1)", ";-1", "c,;+2", 'o"n;=3', "ANNA"]


def sheet_rows(path):
    """The first sheet of a flat OpenDocument file: each row's cells as
    (text, formula), repeated cells written out, empty ones at the end left
    off."""
    rows = []
    table = next(ElementTree.parse(path).getroot().iter(TABLE + "table"))
    for row in table.iter(TABLE + "table-row"):
        cells = []
        for cell in row.iter(TABLE + "table-cell"):
            text = "\n".join("".join(p.itertext()) for p in cell.iter(TEXT + "p"))
            repeated = int(cell.get(TABLE + "number-columns-repeated", "1"))
            cells += [(text, cell.get(TABLE + "formula"))] * min(repeated, 64)
        while cells and cells[-1] == ("", None):
            cells.pop()
        rows.append(cells)
    while rows and not rows[-1]:
        rows.pop()
    return rows


def as_cell(name):
    """A name as the CSV gives it to a spreadsheet: after an apostrophe when
    it would start a formula."""
    return "'" + name if name[0] in "=+-@" else name


class Spreadsheet(unittest.TestCase):
    def test_names_holding_a_semicolon_stay_one_text_cell(self):
        with tempfile.TemporaryDirectory(prefix="rovarank-sheet-") as folder:
            season = os.path.join(folder, "season")
            os.mkdir(season)
            for ticks, name in enumerate(NAMES, 100):
                write_entrant(season, name.encode(), [ticks] * 8)
            kinds = {"results": ["--format=csv"], "season": ["--format=csv", "--ties=share"],
                     "grid": ["--format=grid"]}
            written = {}
            for kind, args in kinds.items():
                status, out, err = run(season, *args)
                self.assertEqual((status, err), (0, b""), kind)
                written[kind] = list(csv.reader(io.StringIO(out.decode(), newline="")))
                with open(os.path.join(folder, kind + ".csv"), "wb") as f:
                    f.write(out)
            profile = "file://" + os.path.join(folder, "profile")
            done = subprocess.run(
                [SOFFICE, "-env:UserInstallation=" + profile, "--headless", "--norestore",
                 "--infilter=" + IMPORT, "--convert-to", "fods", "--outdir",
                 os.path.join(folder, "out")] +
                [os.path.join(folder, kind + ".csv") for kind in kinds],
                capture_output=True, timeout=180)
            self.assertEqual(done.returncode, 0, done.stderr)
            for kind, name_column in (("results", 2), ("season", 2), ("grid", 1)):
                rows = sheet_rows(os.path.join(folder, "out", kind + ".fods"))
                fields = written[kind]
                self.assertEqual(len(rows), len(fields), kind)
                for cells, row in zip(rows, fields):
                    self.assertEqual([formula for _, formula in cells if formula], [],
                                     (kind, cells))
                    while row and row[-1] == "":
                        row.pop()
                    self.assertEqual(len(cells), len(row), (kind, cells, row))
                    self.assertEqual(cells[name_column][0], row[name_column], kind)
                names = [cells[name_column][0] for cells in rows[1:]]
                self.assertEqual(names[-len(NAMES):], [as_cell(name) for name in NAMES], kind)


if __name__ == "__main__":
    SOFFICE = sys.argv.pop(2)
    formats.PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
