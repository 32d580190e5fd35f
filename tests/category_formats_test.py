#!/usr/bin/env python3
"""The categories of an entrant list: each category's standings after the
total in every format, as its rows of the total (overall) or ranked as a
season of its own (own) against the same program run on a folder of the
category's files alone; --category in place of the total; the JSON and
CSV read back with Python's own parsers.

Usage: category_formats_test.py PROGRAM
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

# Times in ticks, course by course: the women and the men each win
# courses among themselves that the others win overall, so a category's
# own ranking is not its rows of the total.
ENTRANTS = {
    b"ANNA": [900, 950, 1000, 1050, 1100, 1150, 1200, 1250],
    b"BEN": [910, 940, 1010, 1040, 1110, 1140, 1210, 1240],
    b"CARL": [905] * 8,
    b"DORA": [920, 920, 920, 920, 920, 920, 920, 920],
    b"EVA": [899, 999, 1099, 899, 999, 1099, 899, 999],
    b"FRED": [930, 899, 930, 899, 930, 899, 930, 899],
    b"GUS": [920, 960, 905, 960, 905, 960, 905, 960],
}
# Each entrant's line; ZED has no files, and X none of whose lines match.
LIST = ("file,name,category\nZED,Zed,M\nANNA,Anna,W\nBEN,Ben,M\nCARL,,\nDORA,,W\nEVA,,W\n"
        "FRED,,M\nGUS,,M\nNOBODY,,X\n")
CATEGORIES = {"M": [b"BEN", b"FRED", b"GUS"], "W": [b"ANNA", b"DORA", b"EVA"]}
# Rule sets under which the categories are compared; a course a category
# has no file of is not raced for it.
RULES = [(), ("--missing=dns", "--best=6"), ("--ties=share", "--points=10,6,4,3,2,1"),
         ("--missing=dns", "--ties=share", "--best=3")]
LEFT_OUT = {b"ANNA": (6,), b"DORA": (6, 8), b"EVA": (6,), b"FRED": (3,), b"GUS": (2,)}
# Under own each category breaks its ties by its own places, as the
# folder of its files alone does.
OWN_RULES = RULES + [("--tiebreak=countback,last",), ("--missing=dns", "--tiebreak=last"),
                     ("--ties=share", "--points=1", "--tiebreak=countback")]


def without_tie_breaks(text):
    """A text report up to the tie-break lines after its standings."""
    return text.split("\nTie-breaks\n", 1)[0]


def tie_break_lines(report):
    text = report.decode("utf-8")
    return text.split("\nTie-breaks\n", 1)[1].splitlines() if "\nTie-breaks\n" in text else []


def category_blocks(report):
    """Each 'Category NAME' block of a text report, heading to the next."""
    text = without_tie_breaks(report.decode("utf-8"))
    blocks = {}
    for part in text.split("\nCategory ")[1:]:
        name, _, rest = part.partition("\n")
        blocks[name] = rest
    return blocks


def total_block(report):
    text = without_tie_breaks(report.decode("utf-8"))
    return text.split("\nTotal Ranking\n", 1)[1].split("\nCategory ", 1)[0]


class Categories(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="rovarank-categories-")
        self.folder = os.path.join(self.root, "season")
        os.mkdir(self.folder)

    def tearDown(self):
        shutil.rmtree(self.root)

    def write_season(self, folder, names, leave_out=None):
        for base in names:
            for course, ticks in enumerate(ENTRANTS[base], 1):
                if course not in (leave_out or {}).get(base, ()):
                    write(folder, base + b".cd%d" % course, header(ticks), course)

    def write_list(self, folder, text=LIST):
        with open(os.path.join(folder, "entrants.csv"), "w") as f:
            f.write(text)

    def own_folder(self, category, leave_out):
        """A folder of the category's files alone, its list naming them."""
        folder = os.path.join(self.root, "own-" + category)
        os.mkdir(folder)
        self.write_season(folder, CATEGORIES[category], leave_out)
        lines = [line for line in LIST.splitlines()[1:] if line.endswith("," + category)]
        self.write_list(folder, "file,name,category\n" + "\n".join(lines) + "\n")
        return folder

    def run_ok(self, folder, *args):
        status, out, err = run(folder, *args)
        self.assertEqual(status, 0, (args, err))
        return out

    def test_overall_rows_are_the_totals_ranked_anew(self):
        for rules in RULES:
            leave_out = LEFT_OUT if "--missing=dns" in rules else None
            self.write_season(self.folder, ENTRANTS, leave_out)
            self.write_list(self.folder)
            results = json.loads(self.run_ok(self.folder, "--format=json", *rules))
            names = [c["category"] for c in results["categories"]]
            self.assertEqual(names, ["M", "W"], "in the order the list first names them")
            for category in results["categories"]:
                members = {b.decode() for b in CATEGORIES[category["category"]]}
                rows = [dict(r) for r in results["total"] if r["name"] in members]
                rank = 0
                for at, row in enumerate(rows):
                    if at == 0 or row["points"] != rows[at - 1]["points"]:
                        rank = at + 1
                    row["rank"] = rank
                self.assertEqual(category["total"], rows, rules)
            for name in os.listdir(self.folder):
                os.remove(os.path.join(self.folder, name))

    def test_own_is_the_total_of_a_folder_of_the_category_alone(self):
        differs = False
        decided = 0
        for rules in OWN_RULES:
            leave_out = LEFT_OUT if "--missing=dns" in rules else None
            season = tempfile.mkdtemp(dir=self.root)
            self.write_season(season, ENTRANTS, leave_out)
            self.write_list(season)
            own = ("--categories=own",) + rules
            text = self.run_ok(season, *own)
            results = json.loads(self.run_ok(season, "--format=json", *own))
            overall = json.loads(self.run_ok(season, "--format=json", *rules))
            differs = differs or results["categories"] != overall["categories"]
            blocks = category_blocks(text)
            self.assertEqual(sorted(blocks), ["M", "W"])
            for category in results["categories"]:
                name = category["category"]
                alone = self.own_folder(name, leave_out)
                alone_text = self.run_ok(alone, *rules)
                self.assertEqual(blocks[name], total_block(alone_text), (rules, name))
                prefix = "Category %s: " % name
                # The folder's own lines for its total, not for its category.
                alone_lines = [line for line in tie_break_lines(alone_text)
                               if not line.startswith("Category ")]
                self.assertEqual([line[len(prefix):] for line in tie_break_lines(text)
                                  if line.startswith(prefix)], alone_lines, (rules, name))
                decided += len(alone_lines)
                alone_json = json.loads(self.run_ok(alone, "--format=json", *rules))
                # A row's entrant is the season's, its number there.
                season_number = {r["name"]: r["entrant"] for r in results["total"]}
                expected = [dict(r, entrant=season_number[r["name"]]) for r in alone_json["total"]]
                self.assertEqual(category["total"], expected, (rules, name))
                grid = self.run_ok(season, "--format=grid", "--category=" + name, *own)
                self.assertEqual(grid, self.run_ok(alone, "--format=grid", *rules), (rules, name))
                shutil.rmtree(alone)
        self.assertTrue(differs, "the season ranks a category differently on its own")
        self.assertGreater(decided, 0, "a tie-break decides a category's rows")

    def test_category_option_shows_one_in_place_of_the_total(self):
        self.write_season(self.folder, ENTRANTS)
        self.write_list(self.folder)
        for rules in [(), ("--categories=own",)]:
            whole = self.run_ok(self.folder, *rules).decode("utf-8")
            courses = whole.split("\nTotal Ranking\n")[0]
            for name in ("W", "M"):
                shown = self.run_ok(self.folder, "--category=" + name, *rules).decode("utf-8")
                block = category_blocks(whole.encode())[name]
                self.assertEqual(shown, courses + "\nCategory " + name + "\n" + block, rules)
        # A category whose lines match no entrant: its heading and an empty grid.
        shown = self.run_ok(self.folder, "--category=X").decode("utf-8")
        grid_head = total_block(whole.encode()).split("\n")[:2]
        self.assertEqual(shown, courses + "\nCategory X\n" + "\n".join(grid_head) + "\n")
        grid = self.run_ok(self.folder, "--format=grid", "--category=X")
        self.assertEqual(grid, self.run_ok(self.folder, "--format=grid").split(b"\r\n")[0] + b"\r\n")

    def test_csv_rows_follow_the_total_and_the_grid_is_the_total_alone(self):
        self.write_season(self.folder, ENTRANTS, LEFT_OUT)
        self.write_list(self.folder)
        for rules in [("--missing=dns",), ("--missing=dns", "--categories=own", "--best=5")]:
            results = json.loads(self.run_ok(self.folder, "--format=json", *rules))
            data = self.run_ok(self.folder, "--format=csv", *rules)
            rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
            columns = rows[0]
            rows = [dict(zip(columns, row)) for row in rows[1:]]
            first = next(at for at, row in enumerate(rows) if row["table"] == "category")
            self.assertEqual(rows[first - 1]["table"], "total")
            self.assertTrue(all(row["table"] == "category" for row in rows[first:]))
            expected = [(str(r["rank"]), r["name"], str(r["points"]))
                        for c in results["categories"] for r in c["total"]]
            self.assertEqual([(r["rank"], r["name"], r["points"]) for r in rows[first:]], expected)
            grid = self.run_ok(self.folder, "--format=grid", *rules)
            self.assertEqual(grid.count(b"\r\n"), 1 + len(results["total"]))

    def test_categories_in_the_json_only_with_a_list_and_none_when_stopped(self):
        self.write_season(self.folder, ENTRANTS, {b"EVA": (4,)})
        results = json.loads(self.run_ok(self.folder, "--format=json", "--missing=dns"))
        self.assertNotIn("categories", results)
        self.write_list(self.folder, "file,category\nCARL,\n")
        results = json.loads(self.run_ok(self.folder, "--format=json", "--missing=dns"))
        self.assertEqual(results["categories"], [])
        self.write_list(self.folder)
        status, out, _ = run(self.folder, "--format=json")
        results = json.loads(out)
        self.assertEqual((status, results["total"], results["categories"], results["complete"]),
                         (1, None, [], False))
        status, out, _ = run(self.folder, "--category=W")
        self.assertEqual(status, 1)
        self.assertNotIn(b"Category", out)

    def test_a_line_separator_in_a_category_cannot_break_its_heading(self):
        self.write_season(self.folder, ENTRANTS)
        self.write_list(self.folder, "file,category\nANNA,W\u2028X\nBEN,W\u2028X\n")
        text = self.run_ok(self.folder).decode("utf-8")
        self.assertEqual(text.count("\nCategory W\ufffdX\n  Rank"), 1)
        self.assertNotIn("\u2028", text)
        results = json.loads(self.run_ok(self.folder, "--format=json"))
        self.assertEqual([c["category"] for c in results["categories"]], ["W\u2028X"])

    def test_usage_errors_of_category(self):
        self.write_season(self.folder, ENTRANTS)
        cases = [
            (["--category=W", "--format=json"],
             "--category goes with --format=text or grid, not '--format=json'"),
            (["--category=W", "--format=csv"],
             "--category goes with --format=text or grid, not '--format=csv'"),
            (["--category=W", "--check"], "--category goes with --format=text or grid, not "
                                          "'--check'"),
            (["--category=W"], "--category: no entrant list to find 'W' in"),
            (["--category=w", "--entrants=../list.csv"],
             "--category: no category 'w' in ../list.csv"),
        ]
        self.write_list(self.root)
        os.rename(os.path.join(self.root, "entrants.csv"), os.path.join(self.root, "list.csv"))
        for args, message in cases:
            status, out, err = run(self.folder, *args)
            self.assertEqual((status, out, err.decode("utf-8")),
                             (2, b"", "rovarank: %s\nTry 'rovarank --help'.\n" % message), args)


if __name__ == "__main__":
    formats.PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
