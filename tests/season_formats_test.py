#!/usr/bin/env python3
"""Seasons run with rules, their JSON, CSV and grid read back with Python's
own parsers and held against the text report of the same run: every ranked
row, every row without a result, every course's points and the totals of
the best courses.

Usage: season_formats_test.py PROGRAM
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest

import data_formats_test as formats
from data_formats_test import header, run, split_name_column, two_digit_date, write

STATUSES = {"ok", "missing", "unreadable", "empty", "not-record-data", "short", "impossible-time"}
LIST_FIELDS = ["display_name", "club", "number", "category"]


def season_tables(report):
    """The course tables of a text report with rules, and its grid; the name
    column is as wide as its heading line says."""
    courses, grid, current, width = [], None, None, 8
    for line in report.decode("utf-8").split("\n"):
        if line.startswith("COURSE "):
            current = []
            courses.append(current)
        elif line == "Total Ranking":
            current = grid = []
        elif line.startswith("Category ") or line == "Tie-breaks":
            current = None  # each category's grid is the categories' tests' to read
        elif line.startswith("  Rank"):
            width = 8 + (line.index("Time") - 20 if grid is None else line.index("1") - 22)
        elif current is None or not line[:8].strip() or line.startswith("---"):
            continue
        elif grid is None:
            name, rest = split_name_column(line[8:], width)
            rank = line[:8].strip()
            current.append((None if rank == "-" else int(rank), name, rest.split()))
        else:
            name, rest = split_name_column(line[8:], width)
            cells = [rest[7 * k:7 * k + 7].strip() for k in range(8)]
            grid.append((int(line[:8]), name, cells, int(rest[56:])))
    return courses, grid


def tie_break_lines(report):
    """The lines after the standings that say which tie-break put a row
    below the row above."""
    lines = report.decode("utf-8").split("\n")
    if "Tie-breaks" not in lines:
        return []
    after = lines[lines.index("Tie-breaks") + 1:]
    return after[:after.index("")]


def shown_name(row):
    """The name a row's text shows: its display name with a list in force,
    one past 24 columns cut to 23 and an ellipsis."""
    return row.get("display_name", row["name"])


def matches_shown(name, row):
    """Whether the text's name is the row's: without a list its start, with
    one the display name whole or cut with an ellipsis."""
    if "display_name" not in row:
        return row["name"].startswith(name)
    shown = row["display_name"]
    return name == shown or name.endswith("\u2026") and shown.startswith(name[:-1])


def csv_text(value):
    """A text field as the CSV writes it: empty for null, an apostrophe
    before what a spreadsheet would take for a formula."""
    if value is None:
        return ""
    return "'" + value if value[:1] in ("=", "+", "-", "@", "\t", "\r") else value


def list_fields(row):
    return [csv_text(row[key]) for key in LIST_FIELDS if key in row]


def problem_line(problem):
    """A problem as the text run writes it after the report."""
    if problem["problem"] == "no-record-files":
        return problem["message"]
    named = problem["problem"] in ("missing", "not-in-entrants")
    return "%s: %s" % (problem["name"] if named else problem["file"], problem["message"])


def grid_cell(points, counted, status, dropped="(%d)"):
    if status != "ok":
        return ""
    return str(points) if counted else dropped % points


class SeasonFormats(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="rovarank-season-")

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.folder], check=True)

    def entrant(self, base, ticks, leave_out=()):
        for course, t in enumerate(ticks, 1):
            if course not in leave_out:
                write(self.folder, base + b".cd%d" % course, header(t), course)

    def read_csv(self, data):
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "every line ends in CR LF")
        return list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))

    def check_season(self, *rules):
        """Runs the folder in every format with rules; returns the JSON."""
        status, text, err = run(self.folder, *rules)
        jstatus, jout, _ = run(self.folder, "--format=json", *rules)
        cstatus, cout, _ = run(self.folder, "--format=csv", *rules)
        gstatus, gout, _ = run(self.folder, "--format=grid", *rules)
        self.assertEqual((status, jstatus, cstatus, gstatus), (0, 0, 0, 0), err)
        results = json.loads(jout)
        self.assert_text_agrees(season_tables(text), results)
        self.assert_csv_agrees(self.read_csv(cout), results)
        self.assert_grid_agrees(self.read_csv(gout), results)
        self.assert_points_add_up(results)
        self.assert_decisions_shown(tie_break_lines(text), results)
        lines = [problem_line(p) for p in results["problems"]]
        self.assertEqual(err.decode("utf-8").splitlines(), lines)
        return results

    def assert_text_agrees(self, tables, results):
        courses, grid = tables
        self.assertEqual(len(courses), len(results["courses"]))
        for table, course in zip(courses, results["courses"]):
            self.assertEqual(len(table), len(course["results"]))
            for (rank, name, rest), row in zip(table, course["results"]):
                self.assertIn(row["status"], STATUSES)
                self.assertTrue(matches_shown(name, row), (shown_name(row), name))
                self.assertEqual(row["rank"], rank)
                if row["status"] == "ok":
                    self.assertEqual(rest, [row["time"], two_digit_date(row["date"])])
                else:
                    self.assertEqual(rest, ["DNS"])
                    self.assertEqual((row["time"], row["ticks"], row["date"], row["points"]),
                                     (None, None, None, 0))
        self.assertEqual(len(grid), len(results["total"]))
        for (rank, name, cells, total), row in zip(grid, results["total"]):
            self.assertEqual((rank, total), (row["rank"], row["points"]))
            self.assertTrue(matches_shown(name, row), (shown_name(row), name))
            statuses = self.statuses_of(results, row["entrant"])
            self.assertEqual(cells, [grid_cell(p, c, s) or "-" for p, c, s in
                                     zip(row["course_points"], row["counted"], statuses)])

    def assert_decisions_shown(self, lines, results):
        """Each row a tie-break put below the row above has its own rank and
        its line; a row equal on points without one shares the rank above;
        decided_by is there only with a tie-break in force."""
        total = results["total"]
        ruled = bool(results["rules"]["tiebreak"])
        expected = []
        for above, row in zip(total, total[1:]):
            self.assertEqual("decided_by" in row, ruled)
            decided = row.get("decided_by")
            if decided is not None:
                self.assertIn(decided, results["rules"]["tiebreak"])
                self.assertEqual(row["points"], above["points"])
                expected.append("%s ahead of %s: %s" % (shown_name(above), shown_name(row),
                                                        decided))
            parted = decided is not None or row["points"] != above["points"]
            self.assertEqual(row["rank"], total.index(row) + 1 if parted else above["rank"])
        if total:
            self.assertEqual(total[0].get("decided_by"), None)
        self.assertEqual(lines, expected)

    def statuses_of(self, results, entrant):
        return [next(r["status"] for r in c["results"] if r["entrant"] == entrant)
                for c in results["courses"]]

    def assert_csv_agrees(self, rows, results):
        listed = LIST_FIELDS if "display_name" in results["total"][0] else []
        self.assertEqual(rows[0], ["table", "rank", "name", "time", "ticks", "points", "date",
                                   "status"] + listed)
        expected = []
        for course in results["courses"]:
            for r in course["results"]:
                shown = ["" if r[key] is None else str(r[key])
                         for key in ("rank", "time", "ticks", "points", "date")]
                expected.append([str(course["course"]), shown[0], csv_text(r["name"])] +
                                shown[1:] + [r["status"]] + list_fields(r))
        expected += [["total", str(r["rank"]), csv_text(r["name"]), "", "", str(r["points"]), "",
                      ""] + list_fields(r) for r in results["total"]]
        # Each category's rows follow, read by the categories' own tests.
        self.assertEqual([row for row in rows[1:] if row[0] != "category"], expected)

    def assert_grid_agrees(self, rows, results):
        listed = LIST_FIELDS if "display_name" in results["total"][0] else []
        self.assertEqual(rows[0], ["rank", "name"] + listed +
                         ["course_%d" % k for k in range(1, 9)] + ["total"])
        self.assertEqual(rows[1:], [[str(r["rank"]), csv_text(r["name"])] + list_fields(r) +
                                    [grid_cell(p, c, s, "[%d]") for p, c, s in
                                     zip(r["course_points"], r["counted"],
                                         self.statuses_of(results, r["entrant"]))] +
                                    [str(r["points"])] for r in results["total"]])

    def assert_points_add_up(self, results):
        best = results["rules"]["best"]
        for row in results["total"]:
            self.assertEqual(sum(row["counted"]), best)
            self.assertEqual(row["points"], sum(p for p, c in zip(row["course_points"],
                                                                  row["counted"]) if c))
            dropped = [p for p, c in zip(row["course_points"], row["counted"]) if not c]
            kept = [p for p, c in zip(row["course_points"], row["counted"]) if c]
            self.assertTrue(not dropped or max(dropped) <= min(kept))
        # After the last course the standing so far is the total's by
        # points; the tie-breaks part only the total's rows.
        last = {r["entrant"]: (r["rank_so_far"], r["points_so_far"])
                for r in results["courses"][-1]["results"]}
        by_points = {r["entrant"]: (1 + sum(t["points"] > r["points"] for t in results["total"]),
                                    r["points"]) for r in results["total"]}
        self.assertEqual(last, by_points)
        if not results["rules"]["tiebreak"]:
            self.assertEqual(by_points, {r["entrant"]: (r["rank"], r["points"])
                                         for r in results["total"]})
        for course in results["courses"]:
            so_far = [r["points_so_far"] for r in course["results"]]
            for r in course["results"]:
                self.assertEqual(r["rank_so_far"], 1 + sum(p > r["points_so_far"] for p in so_far))
                self.assertEqual(r["points"], next(t["course_points"][course["course"] - 1]
                                                   for t in results["total"]
                                                   if t["entrant"] == r["entrant"]))

    def test_missing_and_bad_files_ranked_without_them(self):
        self.entrant(b"ANNA", [900, 950, 1000, 1050, 1100, 1150, 1200, 1250])
        self.entrant(b"ELSA", [910, 940, 1010, 1040, 1110, 1140, 1210, 1240], leave_out=(5,))
        self.entrant(b"ZED", [920] * 8, leave_out=(1,))
        self.entrant(b"ERIK", [905] * 8)
        write(self.folder, b"ERIK.cd3", b"", 3)
        write(self.folder, b"ERIK.cd4", b"plain text, not a record", 4)
        write(self.folder, b"ERIK.cd6", header(905)[:9], 6)
        write(self.folder, b"ERIK.cd7", b"ROVA\0\0\0\xff\0\0\0\0", 7)
        results = self.check_season("--missing=dns")
        self.assertEqual(results["rules"], {"missing": "dns", "ties": "place",
                                            "points": "design", "best": 8,
                                            "tiebreak": []})
        self.assertEqual([(p["name"], p["course"], p["problem"]) for p in results["problems"]],
                         [("ELSA", 5, "missing"), ("ERIK", 3, "empty"),
                          ("ERIK", 4, "not-record-data"), ("ERIK", 6, "short"),
                          ("ERIK", 7, "impossible-time"), ("ZED", 1, "missing")])
        self.assertEqual(self.statuses_of(results, 2),
                         ["ok", "ok", "empty", "not-record-data", "ok", "short",
                          "impossible-time", "ok"])

    def test_ties_shared_best_six_and_a_points_table(self):
        for i, base in enumerate([b"able", b"baker", b"charlie", b"dog", b"easy"]):
            self.entrant(base, [1000 + 10 * (i // 2)] * 4 + [1000 - 10 * i] * 4)
        results = self.check_season("--ties=share", "--best=6", "--points=25,18,15,12")
        first = results["courses"][0]["results"]
        self.assertEqual([(r["name"], r["rank"], r["points"]) for r in first],
                         [("able", 1, 25), ("baker", 1, 25), ("charlie", 3, 15),
                          ("dog", 3, 15), ("easy", 5, 0)])
        self.assertEqual(results["problems"], [])

    def test_the_standing_after_each_course_is_by_the_rules(self):
        # ANNA wins the first four courses and is last on the others, ELSA
        # the other way about, BEN second on all: the sum ties them, best N
        # does not.
        self.entrant(b"ANNA", [900] * 4 + [990] * 4)
        self.entrant(b"BEN", [950] * 8)
        self.entrant(b"ELSA", [990] * 4 + [900] * 4)
        for rules in [("--ties=place",), ("--best=4",), ("--best=4", "--ties=share"), ("--points=10,5,1",
                      "--best=6"), ("--missing=dns", "--best=3")]:
            results = self.check_season(*rules)
            after = [{r["entrant"]: r["rank_so_far"] for r in c["results"]}
                     for c in results["courses"]]
            if "--best=4" in rules:
                self.assertEqual(after[7], {0: 1, 1: 3, 2: 1}, rules)
                self.assertEqual(after[5], {0: 1, 1: 2, 2: 2}, rules)

    def test_tie_breaks_part_equal_totals(self):
        # All three on 8 points over four courses: ANNA first twice and
        # third twice, BEN second throughout, ELSA third twice then first
        # twice; on the last four all share first place and its points.
        self.entrant(b"ANNA", [900, 900, 990, 990] + [800] * 4)
        self.entrant(b"BEN", [950] * 4 + [800] * 4)
        self.entrant(b"ELSA", [990, 990, 900, 900] + [800] * 4)
        expected = {
            "none": [("ANNA", None), ("BEN", None), ("ELSA", None)],
            "countback": [("ANNA", None), ("ELSA", None), ("BEN", "countback")],
            "last": [("ELSA", None), ("BEN", "last"), ("ANNA", "last")],
            "countback,last": [("ELSA", None), ("ANNA", "last"), ("BEN", "countback")],
        }
        for rule, rows in expected.items():
            results = self.check_season("--ties=share", "--tiebreak=" + rule)
            self.assertEqual(results["rules"]["tiebreak"], [] if rule == "none" else
                             rule.split(","))
            self.assertEqual([(r["name"], r.get("decided_by")) for r in results["total"]], rows,
                             rule)
            self.assertEqual({r["points"] for r in results["total"]}, {20}, rule)

    def test_a_title_with_wide_names(self):
        self.entrant("東京チーム".encode(), [1000] * 8)
        self.entrant("Zoë".encode(), [1001] * 8, leave_out=(2, 3))
        results = self.check_season("--title=Ligue d'été 2024", "--missing=dns", "--best=7")
        self.assertEqual(results["title"], "Ligue d'été 2024")
        self.assertEqual([r["name"] for r in results["total"]], ["東京チーム", "Zoë"])

    def test_a_season_file_gives_the_rules(self):
        self.entrant(b"able", [1000] * 8)
        self.entrant(b"baker", [1000] * 8, leave_out=(8,))
        with open(os.path.join(self.folder, "rovarank.ini"), "w") as ini:
            ini.write("missing = dns\nties = share\npoints = 10,8,6\nbest = 7\n")
        results = self.check_season()
        self.assertEqual(results["rules"], {"missing": "dns", "ties": "share",
                                            "points": [10, 8, 6], "best": 7,
                                            "tiebreak": []})
        self.assertEqual([r["points"] for r in results["total"]], [70, 70])

    def test_an_entrant_list_gives_every_row_its_fields_and_nothing_else(self):
        self.entrant(b"ANNA", [900] * 8)
        self.entrant(b"BEN", [950] * 8)
        self.entrant(b"ELSA", [990] * 8, leave_out=(5,))
        self.entrant(b"ZED", [1000] * 8)
        long_name = "Annemarie Kowalczyk-Brzezinska"
        rows = [
            "\ufeffE-mail;file;Name;Club;Number;Category;Phone",
            'anna@example.org;ANNA;=HYPERLINK("x");"@Club; Nord";7;W;+46 555 0100',
            'ben@example.org;ben;%s;-Süd-;"1""2";;' % long_name,
            'elsa@example.org;ELSA;東京 花子;;;W;',
            'nobody@example.org;OLAF;Olaf;;;M;',
        ]
        with open(os.path.join(self.folder, "entrants.csv"), "w", encoding="utf-8",
                  newline="") as f:
            f.write("\r\n".join(rows) + "\r\n")
        results = self.check_season("--missing=dns")
        fields = [[r[key] for key in ["name"] + LIST_FIELDS] for r in results["total"]]
        self.assertEqual(fields, [
            ["ANNA", '=HYPERLINK("x")', "@Club; Nord", "7", "W"],
            ["BEN", long_name, "-Süd-", '1"2', None],
            ["ELSA", "東京 花子", None, None, "W"],
            ["ZED", "ZED", None, None, None],
        ])
        for course in results["courses"]:
            for r in course["results"]:
                self.assertEqual([r[key] for key in ["name"] + LIST_FIELDS],
                                 next(f for f in fields if f[0] == r["name"]))
        self.assertEqual([(p["name"], p["problem"], p["file"]) for p in results["problems"]],
                         [("ELSA", "missing", "ELSA.cd5"), ("ZED", "not-in-entrants", None),
                          ("OLAF", "no-record-files", "entrants.csv")])
        # The text cuts the long name; the other columns of the list are
        # written nowhere.
        status, text, _ = run(self.folder, "--missing=dns")
        self.assertIn("Annemarie Kowalczyk-Brz\u2026", text.decode())
        for args in [(), ("--format=json",), ("--format=csv",), ("--format=grid",),
                     ("--check",), ("--check", "--format=json")]:
            status, out, err = run(self.folder, "--missing=dns", *args)
            for hidden in (b"example.org", b"555", b"E-mail", b"Phone"):
                self.assertNotIn(hidden, out + err, args)

    def test_a_write_error_fails_even_when_missing_files_do_not(self):
        self.entrant(b"able", [1000] * 8, leave_out=(3,))
        for fmt in ("text", "json", "csv", "grid"):
            with open("/dev/full", "wb") as full:
                done = subprocess.run([formats.PROGRAM, "--missing=dns", "--format=" + fmt],
                                      cwd=self.folder, env=formats.ZONE, stdout=full,
                                      stderr=subprocess.PIPE)
            self.assertEqual(done.returncode, 1, fmt)
            self.assertIn(b"rovarank: write error: No space left on device\n", done.stderr)
        self.assertEqual(run(self.folder, "--missing=dns")[0], 0)


if __name__ == "__main__":
    formats.PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
