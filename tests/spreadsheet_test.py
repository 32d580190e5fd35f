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


OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"


def sheet_rows(path, values=False):
    """The first sheet of a flat OpenDocument file: each row's cells as
    (text, formula), or with values as (text, value type, value), repeated
    cells written out, empty ones at the end left off."""
    rows = []
    table = next(ElementTree.parse(path).getroot().iter(TABLE + "table"))
    for row in table.iter(TABLE + "table-row"):
        cells = []
        for cell in row.iter(TABLE + "table-cell"):
            text = "\n".join("".join(p.itertext()) for p in cell.iter(TEXT + "p"))
            repeated = int(cell.get(TABLE + "number-columns-repeated", "1"))
            shown = ((text, cell.get(OFFICE + "value-type"), cell.get(OFFICE + "value")) if values
                     else (text, cell.get(TABLE + "formula")))
            cells += [shown] * min(repeated, 64)
        while cells and not cells[-1][0] and not any(cells[-1][1:]):
            cells.pop()
        rows.append(cells)
    while rows and not rows[-1]:
        rows.pop()
    return rows


def convert(folder, import_options, *names):
    """Opens each CSV file names in folder in Calc with import_options and
    saves it as flat OpenDocument in folder/out; returns Calc's outcome."""
    profile = "file://" + os.path.join(folder, "profile")
    return subprocess.run(
        [SOFFICE, "-env:UserInstallation=" + profile, "--headless", "--norestore",
         "--infilter=" + import_options, "--convert-to", "fods", "--outdir",
         os.path.join(folder, "out")] + [os.path.join(folder, name) for name in names],
        capture_output=True, timeout=180)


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
            done = convert(folder, IMPORT, *(kind + ".csv" for kind in kinds))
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


    def test_the_grids_counted_scores_are_numbers_and_dropped_ones_text(self):
        with tempfile.TemporaryDirectory(prefix="rovarank-sheet-") as folder:
            season = os.path.join(folder, "season")
            os.mkdir(season)
            for base, ticks in ((b"ANNA", [100, 200] * 4), (b"BEN", [200, 100] * 4),
                                (b"CARL", [300] * 7 + [50])):
                write_entrant(season, base, ticks)
            status, out, err = run(season, "--format=grid", "--best=5", "--points=12,8,1")
            self.assertEqual((status, err), (0, b""))
            with open(os.path.join(folder, "grid.csv"), "wb") as f:
                f.write(out)
            grid = list(csv.reader(io.StringIO(out.decode(), newline="")))[1:]
            # Accounting notation read as a negative number, and not.
            for detect in ("true", "false"):
                done = convert(folder, "CSV:44,34,76,1,,1033,false," + detect, "grid.csv")
                self.assertEqual(done.returncode, 0, done.stderr)
                rows = sheet_rows(os.path.join(folder, "out", "grid.fods"), values=True)[1:]
                self.assertEqual(len(rows), len(grid))
                dropped = 0
                for cells, row in zip(rows, grid):
                    for (text, kind, value), field in zip(cells[2:], row[2:]):
                        if field.startswith("["):
                            dropped += 1
                            self.assertEqual((kind, text), ("string", field), (detect, row))
                            self.assertRegex(text, r"^\[[0-9]+\]$")
                        else:
                            self.assertEqual((kind, float(value)), ("float", float(field)),
                                             (detect, row))
                self.assertGreater(dropped, 0)


if __name__ == "__main__":
    SOFFICE = sys.argv.pop(2)
    formats.PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
