#!/usr/bin/env python3
"""The corrections as each format shows them: an adjusted time marked, a
disqualified result's row, a void course's reason, the Adjustments lines
after the standings, and in the data the penalty, the adjustment, each
course's void and the corrections themselves, the JSON and CSV read back
with Python's own parsers; a category ranked on its own keeps them.

Usage: correction_formats_test.py PROGRAM
"""
import csv
import io
import json
import os
import shutil
import sys
import tempfile
import unittest

import data_formats_test as formats
from data_formats_test import header, run, write

NAMES = [b"ANNA", b"BEN", b"CARL", b"DORA"]
# Formula characters, a right-to-left override and a line separator.
HOSTILE = '=HYPERLINK("x")\u202e evil\u2028next'
LINES = [
    ("BEN", "1", "time", "+25", "jump start"),
    ("ANNA", "2", "dsq", "", "cut the course"),
    ("carl", "2", "dsq", "", "outside assistance"),
    ("ANNA", "2", "time", "+5", "after the dsq"),
    ("*", "3", "void", "", HOSTILE),
    ("DORA", "", "points", "-2", "late entry"),
    ("BEN", "4", "time", "-3", "timing error"),
]


def seconds(entrant, course):
    """Entrant i's time on course c: ANNA first, DORA last, by ten seconds."""
    return 120 + 10 * entrant + course


def csv_line(fields):
    out = io.StringIO()
    csv.writer(out, lineterminator="\n").writerow(fields)
    return out.getvalue()


def shown(text):
    """A reason as the text report shows it: a line separator replaced."""
    return text.replace("\u2028", "\ufffd")


class Corrections(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="rovarank-corrections-")

    def tearDown(self):
        shutil.rmtree(self.root)

    def season(self, name, entrants, lines, listed=None):
        """A folder of entrants' files (BEN without course 2) and lines."""
        folder = os.path.join(self.root, name)
        os.mkdir(folder)
        for base in entrants:
            i = NAMES.index(base)
            for course in range(1, 9):
                if (base, course) != (b"BEN", 2):
                    write(folder, base + b".cd%d" % course, header(seconds(i, course) * 14),
                          course)
        text = "entrant,course,action,value,reason\n" + "".join(csv_line(l) for l in lines)
        with open(os.path.join(folder, "adjustments.csv"), "w", encoding="utf-8") as f:
            f.write(text)
        if listed is not None:
            with open(os.path.join(folder, "entrants.csv"), "w") as f:
                f.write(listed)
        return folder

    def run_ok(self, folder, *args):
        status, out, err = run(folder, "--missing=dns", *args)
        self.assertEqual(status, 0, (args, err))
        return out

    def test_each_mark_in_the_text_report(self):
        folder = self.season("marks", NAMES, LINES)
        text = self.run_ok(folder).decode("utf-8")
        rule = "--------------------------------------\n"
        columns = "  Rank    Name      Time      Date\n" + rule
        self.assertIn(
            "\nCOURSE 1\n" + columns + "     1  ANNA       2'01\"00  05/01/24\n"
            "     2  CARL       2'21\"00  05/01/24\n"
            "     3  DORA       2'31\"00  05/01/24\n"
            "     4  BEN        2'36\"00  05/01/24 *\n\n", text)
        # The rows without a result in entrant order, DSQ or DNS alike.
        self.assertIn(
            "\nCOURSE 2\n" + columns + "     1  DORA       2'32\"00  05/02/24\n"
            "     -  ANNA      DSQ\n"
            "     -  BEN       DNS\n"
            "     -  CARL      DSQ\n\n", text)
        self.assertIn("\nCOURSE 3\nVoid: " + shown(HOSTILE) + "\n" + columns +
                      "     1  ANNA       2'03\"00  05/03/24\n", text)
        # A time line that takes time off marks the result too.
        self.assertIn("     2  BEN        2'11\"00  05/04/24 *\n", text)
        self.assertEqual(text.count(" *\n"), 2)
        self.assertNotIn("\u2028", text)
        adjustments = ("\nAdjustments\n"
                       "BEN       course 1   time +25 s   jump start\n"
                       "ANNA      course 2   dsq   cut the course\n"
                       "CARL      course 2   dsq   outside assistance\n"
                       "ANNA      course 2   time +5 s   after the dsq\n"
                       "*         course 3   void   " + shown(HOSTILE) + "\n"
                       "DORA      total      points -2   late entry\n"
                       "BEN       course 4   time -3 s   timing error\n")
        self.assertTrue(text.endswith(adjustments), text)
        # The grid: a void course blank for all, DSQ whether counted or not.
        results = json.loads(self.run_ok(folder, "--format=json"))
        grid = text.split("\nTotal Ranking\n", 1)[1].split("\n\nAdjustments\n")[0]
        rows = grid.splitlines()[2:]
        self.assertEqual(len(rows), 4)
        for line, row in zip(rows, results["total"]):
            cells = [line[16 + 7 * k:23 + 7 * k] for k in range(8)]
            for k, cell in enumerate(cells):
                status = results["courses"][k]["results"]
                status = next(r["status"] for r in status if r["name"] == row["name"])
                points = row["course_points"][k]
                expected = ("" if k == 2 else "DSQ" if status == "dsq" else
                            "-" if status != "ok" else
                            str(points) if row["counted"][k] else "(%d)" % points)
                self.assertEqual(cell.strip(), expected, (line, k))
            self.assertEqual(int(line[16 + 56:]), row["points"])

    def test_each_mark_in_the_data(self):
        folder = self.season("data", NAMES, LINES)
        results = json.loads(self.run_ok(folder, "--format=json"))
        self.assertEqual([c["void"] for c in results["courses"]],
                         [None, None, HOSTILE, None, None, None, None, None])
        penalty = {(r["name"], c["course"]): (r["status"], r["penalty"])
                   for c in results["courses"] for r in c["results"]}
        self.assertEqual(penalty[("BEN", 1)], ("ok", 25))
        self.assertEqual(penalty[("BEN", 4)], ("ok", -3))
        self.assertEqual(penalty[("ANNA", 2)], ("dsq", 0), "the dsq holds over the time")
        self.assertEqual(penalty[("CARL", 2)], ("dsq", 0))
        self.assertEqual(penalty[("BEN", 2)], ("missing", 0))
        self.assertEqual(sum(p for _, p in penalty.values()), 22)
        course1 = results["courses"][0]["results"]
        self.assertEqual([(r["name"], r["ticks"]) for r in course1][-1], ("BEN", 156 * 14))
        adjustment = {r["name"]: r["adjustment"] for r in results["total"]}
        self.assertEqual(adjustment, {"ANNA": 0, "BEN": 0, "CARL": 0, "DORA": -2})
        for row in results["total"]:
            counted = sum(p for p, c in zip(row["course_points"], row["counted"]) if c)
            self.assertEqual(row["points"], counted + row["adjustment"], row)
            self.assertEqual(row["course_points"][2], 0)
            self.assertFalse(row["counted"][2])
        number = {"ANNA": 0, "BEN": 1, "CARL": 2, "DORA": 3, "*": None}
        expected = [{"line": at + 2, "entrant": number[e.upper()], "name": e.upper(),
                     "course": int(c) if c else None, "action": a,
                     "value": int(v) if v else None, "reason": r}
                    for at, (e, c, a, v, r) in enumerate(LINES)]
        self.assertEqual(results["adjustments"], expected)
        # CSV: the penalty last on a course row, empty on a total row.
        data = self.run_ok(folder, "--format=csv").decode("utf-8")
        rows = list(csv.DictReader(io.StringIO(data, newline="")))
        self.assertEqual(list(rows[0])[-1], "penalty")
        for row in rows:
            if row["table"] == "total":
                self.assertEqual(row["penalty"], "")
            else:
                key = (row["name"], int(row["table"]))
                self.assertEqual((row["status"], int(row["penalty"])), penalty[key])
        # The grid: the adjustment before the total, DSQ, a void course empty.
        grid = self.run_ok(folder, "--format=grid").decode("utf-8")
        grid_rows = list(csv.DictReader(io.StringIO(grid, newline="")))
        self.assertEqual(list(grid_rows[0])[-2:], ["adjustment", "total"])
        by_name = {r["name"]: r for r in grid_rows}
        self.assertEqual(by_name["ANNA"]["course_2"], "DSQ")
        self.assertEqual(by_name["CARL"]["course_2"], "DSQ")
        self.assertEqual(by_name["BEN"]["course_2"], "")
        self.assertEqual({r["course_3"] for r in grid_rows}, {""})
        for row in results["total"]:
            self.assertEqual(int(by_name[row["name"]]["adjustment"]), row["adjustment"])
            self.assertEqual(int(by_name[row["name"]]["total"]), row["points"])

    def test_a_category_ranked_on_its_own_keeps_the_corrections(self):
        listed = "file,name,category\nANNA,Anna,W\nBEN,Ben,M\nCARL,Carl,M\nDORA,Dora,W\n"
        season = self.season("season", NAMES, LINES, listed)
        text = self.run_ok(season, "--categories=own").decode("utf-8")
        results = json.loads(self.run_ok(season, "--categories=own", "--format=json"))
        grid_of = {}
        for category, members in (("W", [b"ANNA", b"DORA"]), ("M", [b"BEN", b"CARL"])):
            names = {m.decode() for m in members}
            own_lines = [l for l in LINES if l[0].upper() in names or l[0] == "*"]
            own_list = "file,name,category\n" + "".join(
                line + "\n" for line in listed.splitlines()[1:] if line.endswith("," + category))
            alone = self.season("alone-" + category, members, own_lines, own_list)
            alone_text = self.run_ok(alone).decode("utf-8")
            block = text.split("\nCategory " + category + "\n", 1)[1]
            block = block.split("\nCategory ", 1)[0].split("\n\nAdjustments\n", 1)[0]
            alone_total = alone_text.split("\nTotal Ranking\n", 1)[1].split("\nCategory ", 1)[0]
            self.assertEqual(block.rstrip("\n"), alone_total.rstrip("\n"), category)
            self.assertEqual(len(block.rstrip("\n").splitlines()), 4, category)
            alone_json = json.loads(self.run_ok(alone, "--format=json"))
            season_number = {r["name"]: r["entrant"] for r in results["total"]}
            expected = [dict(r, entrant=season_number[r["name"]]) for r in alone_json["total"]]
            mine = next(c["total"] for c in results["categories"] if c["category"] == category)
            self.assertEqual(mine, expected, category)
            grid_of[category] = mine
        self.assertEqual([r["adjustment"] for r in grid_of["W"] if r["name"] == "DORA"], [-2])
        # The categories come before the corrections' lines, which name the
        # entrants as the report does.
        self.assertLess(text.index("\nCategory M\n"), text.index("\nAdjustments\n"))
        self.assertIn("\nAdjustments\nBen       course 1   time +25 s   jump start\n", text)


if __name__ == "__main__":
    formats.PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
