#!/usr/bin/env python3
"""The JSON and CSV results read back with Python's own parsers, against the
text report of the same files: every row, rank, name, time, point and date.

Usage: data_formats_test.py PROGRAM
"""
import csv
import io
import json
import os
import pty
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
ZONE = {"TZ": "UTC", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}


def header(ticks):
    minutes, rest = divmod(ticks, 840)
    return b"ROVA\0\0\0" + bytes([minutes, rest // 14, rest % 14]) + b"\0\0"


def write(folder, name, data, day):
    path = os.path.join(os.fsencode(folder), name)
    with open(path, "wb") as f:
        f.write(data)
    stamp = time.mktime((2024, 5, day, 12, 0, 0, 0, 0, 0)) - time.timezone
    os.utime(path, (stamp, stamp))


def write_entrant(folder, base, ticks):
    for course, t in enumerate(ticks, 1):
        write(folder, base + b".cd%d" % course, header(t), course)


def run(folder, *args):
    done = subprocess.run([PROGRAM, *args], cwd=folder, env=ZONE, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def text_tables(report):
    """The course tables and the total of a text report, as rows of fields."""
    courses, total, current = [], None, None
    for line in report.decode("utf-8", "replace").split("\n"):
        if line.startswith("COURSE "):
            current = []
            courses.append(current)
        elif line == "Total Ranking":
            current = total = []
        elif current is not None and line[:8].strip().isdigit():
            rank, name = int(line[:8]), line[8:16] if total is None else line[8:]
            if total is None:
                name, rest = split_name_column(line[8:])
                current.append((rank, name, rest[:10].strip(), rest[10:].strip()))
            else:
                name, rest = split_name_column(line[8:])
                current.append((rank, name, int(rest.split()[0])))
    return courses, total


def split_name_column(rest, width=8):
    """The name column (width display columns, wide characters 2, combining
    marks none) and the rest."""
    import unicodedata
    columns, at = 0, 0
    while at < len(rest):
        step = 0 if unicodedata.combining(rest[at]) else \
            2 if unicodedata.east_asian_width(rest[at]) in "WF" else 1
        if columns + step > width:
            break
        columns += step
        at += 1
    return rest[:at].rstrip(), rest[at:]


def two_digit_date(iso):
    year, month, day = (int(part) for part in iso.split("-"))
    return "%02d/%02d/%02d" % (month, day, year - 1900 if year < 2000 else year - 2000)


class DataFormats(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="rovarank-data-")

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.folder], check=True)

    def runs(self):
        return run(self.folder), run(self.folder, "--format=json"), run(self.folder, "--format=csv")

    def assert_agree(self, text_out, results, rows):
        courses, total = text_tables(text_out)
        self.assertEqual([c["course"] for c in results["courses"]], list(range(1, len(courses) + 1)))
        for table, course in zip(courses, results["courses"]):
            shown = course["results"]
            self.assertEqual(len(shown), len(table))
            for position, ((rank, name, time_text, date), row) in enumerate(zip(table, shown)):
                self.assertEqual(row["rank"], rank)
                self.assertTrue(row["name"].startswith(name), (row["name"], name))
                self.assertEqual(row["time"], time_text)
                self.assertEqual(two_digit_date(row["date"]), date)
                self.assertEqual(row["points"], results["entrants"] - position)
        if total is None:
            self.assertIsNone(results["total"])
        else:
            self.assertEqual([(r["rank"], r["points"]) for r in results["total"]],
                             [(rank, points) for rank, _, points in total])
            for (rank, name, points), row in zip(total, results["total"]):
                self.assertTrue(row["name"].startswith(name), (row["name"], name))
        expected_rows = [[str(c["course"]), str(r["rank"]), r["name"], r["time"], str(r["ticks"]),
                          str(r["points"]), r["date"]]
                         for c in results["courses"] for r in c["results"]]
        expected_rows += [["total", str(r["rank"]), r["name"], "", "", str(r["points"]), ""]
                          for r in results["total"] or []]
        self.assertEqual(rows[0], ["table", "rank", "name", "time", "ticks", "points", "date"])
        self.assertEqual(rows[1:], expected_rows)

    def read_csv(self, data):
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "every line ends in CR LF")
        self.assertFalse(data.startswith(b"\xef\xbb\xbf"), "no byte-order mark")
        return list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))

    def test_a_complete_season_with_ties_and_odd_names(self):
        write_entrant(self.folder, b"ASTRID", [1757, 2688, 1800, 1900, 2000, 2100, 2200, 2300])
        write_entrant(self.folder, b"BJORN", [1779, 2688, 1800, 1901, 2001, 2101, 2201, 2301])
        write_entrant(self.folder, b'o"neil, jr', [1700, 2700, 1750, 1950, 2050, 2150, 2250, 2350])
        write_entrant(self.folder, "日本語テスト選手".encode(), [1800] * 8)
        write_entrant(self.folder, b"bad\xffname", [1801] * 8)
        (status, out, err), (jstatus, jout, jerr), (cstatus, cout, cerr) = self.runs()
        self.assertEqual((status, jstatus, cstatus), (0, 0, 0))
        self.assertEqual((err, jerr, cerr), (b"", b"", b""))
        self.assertTrue(jout.endswith(b"}\n"))
        results = json.loads(jout)
        self.assertEqual((results["complete"], results["entrants"], results["diagnostic"]),
                         (True, 5, None))
        names = {r["name"] for r in results["total"]}
        self.assertEqual(names, {"ASTRID", "BJORN", 'o"neil, jr', "日本語テスト選手",
                                 "bad\ufffdname"})
        ranks = [r["rank"] for r in results["courses"][1]["results"]]
        self.assertEqual(ranks, [1, 2, 3, 3, 5], "equal times share a rank")
        self.assert_agree(out, results, self.read_csv(cout))
        for course in results["courses"]:
            for row in course["results"]:
                so_far = sum(r["points"] for c in results["courses"][:course["course"]]
                             for r in c["results"] if r["entrant"] == row["entrant"])
                self.assertEqual(row["points_so_far"], so_far)
        self.assertIn(b'"o""neil, jr"', cout)

    def test_names_that_start_a_formula_are_text_in_csv_and_as_they_are_in_json(self):
        names = ['=HYPERLINK("x","click")', "=1+2", "-2+3", "@SUM(1+1)", "+A", "A=1+2"]
        for ticks, name in enumerate(names, 100):
            write_entrant(self.folder, name.encode(), [ticks] * 8)
        _, (jstatus, jout, _), (cstatus, cout, _) = self.runs()
        self.assertEqual((jstatus, cstatus), (0, 0))
        self.assertEqual([r["name"] for r in json.loads(jout)["total"]], names)
        rows = self.read_csv(cout)
        totals = [row[2] for row in rows if row[0] == "total"]
        self.assertEqual(totals, ["'=HYPERLINK(\"x\",\"click\")", "'=1+2", "'-2+3",
                                  "'@SUM(1+1)", "'+A", "A=1+2"])
        self.assertEqual([row[2] for row in rows if row[0] == "8"], totals)
        gstatus, gout, _ = run(self.folder, "--format=grid")
        self.assertEqual(gstatus, 0)
        self.assertEqual([row[1] for row in self.read_csv(gout)[1:]], totals)
        self.assertIn(b'"\'=HYPERLINK(""x"",""click"")"', cout)

    def test_a_name_of_a_hundred_stray_bytes_is_a_hundred_replacement_marks(self):
        write_entrant(self.folder, b"\xff" * 100, [100] * 8)
        _, (jstatus, jout, _), (cstatus, cout, _) = self.runs()
        self.assertEqual((jstatus, cstatus), (0, 0))
        rows = self.read_csv(cout)
        self.assertEqual([row[2] for row in rows[1:]], ["\ufffd" * 100] * 9)
        self.assertEqual(json.loads(jout)["total"][0]["name"], "\ufffd" * 100)

    def test_a_run_stopped_on_course_four_keeps_three_courses(self):
        write_entrant(self.folder, b"able", [100, 200, 300, 400, 500, 600, 700, 800])
        write_entrant(self.folder, b"baker", [110, 190, 310, 390, 510, 590, 710, 790])
        write(self.folder, b"baker.cd4", b"ROVB not a record", 4)
        (status, out, err), (jstatus, jout, jerr), (cstatus, cout, cerr) = self.runs()
        self.assertEqual((status, jstatus, cstatus), (1, 1, 1))
        self.assertEqual(err, b"")
        self.assertIn(b"baker.cd4 is not ROVA data.", out)
        self.assertEqual(jerr, b"baker.cd4 is not ROVA data.\n")
        self.assertEqual(cerr, jerr)
        results = json.loads(jout)
        self.assertEqual((results["complete"], results["entrants"], results["total"],
                          results["diagnostic"]), (False, 2, None, "baker.cd4 is not ROVA data."))
        self.assertEqual(len(results["courses"]), 3)
        self.assert_agree(out.replace(b"baker.cd4 is not ROVA data.", b""), results,
                          self.read_csv(cout))

    def test_no_record_file(self):
        write(self.folder, b"notes.cd1", b"not a record", 1)
        (status, out, err), (jstatus, jout, jerr), (cstatus, cout, cerr) = self.runs()
        self.assertEqual((status, out, err), (1, b"ROVA data not found.", b""))
        self.assertEqual(jstatus, 1)
        self.assertEqual(json.loads(jout), {"complete": False, "entrants": 0, "courses": [],
                                            "total": None, "diagnostic": "ROVA data not found."})
        self.assertEqual((cstatus, cout), (1, b"table,rank,name,time,ticks,points,date\r\n"))
        self.assertEqual((jerr, cerr), (b"ROVA data not found.\n", b"ROVA data not found.\n"))

    def test_a_diagnostic_with_an_invalid_name_is_clean_in_the_data(self):
        write_entrant(self.folder, b"x\xfe", [100] * 8)
        os.remove(os.path.join(os.fsencode(self.folder), b"x\xfe.cd2"))
        _, jout, jerr = run(self.folder, "--format=json")
        self.assertEqual(jerr, b"x\xfe.cd2 open error.\n", "standard error keeps the bytes")
        self.assertEqual(json.loads(jout)["diagnostic"], "x\ufffd.cd2 open error.")

    def test_a_write_error_fails(self):
        write_entrant(self.folder, b"able", [100] * 8)
        for fmt in ("json", "csv"):
            with open("/dev/full", "wb") as full:
                done = subprocess.run([PROGRAM, "--format=" + fmt], cwd=self.folder, env=ZONE,
                                      stdout=full, stderr=subprocess.PIPE)
            self.assertEqual(done.returncode, 1, fmt)
            self.assertEqual(done.stderr, b"rovarank: write error: No space left on device\n")


def run_on_terminal(folder, *args):
    """Standard output on a pseudo-terminal: what the terminal got, and the status."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execve(PROGRAM, [PROGRAM, *args], ZONE)
    got = b""
    while True:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        got += chunk
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return got, os.waitstatus_to_exitcode(status)


class Terminal(unittest.TestCase):
    def test_a_diagnostic_ends_its_line_only_on_a_terminal(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertEqual(run_on_terminal(folder), (b"ROVA data not found.\r\n", 1))
            self.assertEqual(run(folder), (1, b"ROVA data not found.", b""))
            write_entrant(folder, b"able", [100] * 8)
            got, status = run_on_terminal(folder)
            self.assertEqual(status, 0)
            self.assertTrue(got.endswith(b"8 pts\r\n"), got[-20:])
            self.assertEqual(got.replace(b"\r\n", b"\n"), run(folder)[1])


HINT = (b"rovarank: to rank with missing results as DNS, run rovarank --missing=dns; "
        b"to list every problem, rovarank --check\r\n")


def run_beside_terminal(folder, args, stdout_on_terminal):
    """Standard error on a pseudo-terminal, standard output on it too or on
    a pipe: what the terminal got, what the pipe got, and the status."""
    master, slave = os.openpty()
    done = subprocess.Popen([PROGRAM, *args], cwd=folder, env=ZONE, stdin=subprocess.DEVNULL,
                            stdout=slave if stdout_on_terminal else subprocess.PIPE, stderr=slave)
    os.close(slave)
    got = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        got += chunk
    out = b"" if stdout_on_terminal else done.stdout.read()
    if done.stdout:
        done.stdout.close()
    status = done.wait()
    os.close(master)
    return got, out, status


class StopHint(unittest.TestCase):
    """The run without rules that stops at a file tells a terminal the ways
    past it, after the diagnostic; standard output keeps its bytes."""

    def test_the_hint_follows_a_stop_only_on_a_terminal(self):
        cases = [
            # (what the folder holds, arguments, the hint shown)
            ("a missing file", [], True),
            ("a bad file", [], True),
            ("a missing file", ["--format=json"], True),
            ("a missing file", ["--format=csv"], True),
            ("no record file", [], False),
            ("a whole season", [], False),
            ("a missing file", ["--best=7"], False),
        ]
        for what, args, hinted in cases:
            with self.subTest(what=what, args=args), tempfile.TemporaryDirectory() as folder:
                if what != "no record file":
                    write_entrant(folder, b"able", [100] * 8)
                    write_entrant(folder, b"baker", [120] * 8)
                if what == "a missing file":
                    os.remove(os.path.join(folder, "baker.cd3"))
                if what == "a bad file":
                    write(folder, b"baker.cd3", b"ROVB not a record", 3)
                status, out, err = run(folder, *args)
                self.assertNotIn(b"rovarank: to rank", err, "no hint on a pipe")
                both, _, both_status = run_beside_terminal(folder, args, True)
                alone, piped, alone_status = run_beside_terminal(folder, args, False)
                self.assertEqual((alone_status, both_status), (status, status))
                self.assertEqual(piped, out, "standard output keeps its bytes")
                expected_alone = err.replace(b"\n", b"\r\n") + (HINT if hinted else b"")
                self.assertEqual(alone, expected_alone)
                self.assertEqual(both.endswith(HINT), hinted, both[-200:])
                if hinted and not args:
                    self.assertTrue(both.endswith(b"baker.cd3 %s.\r\n" % (
                        b"open error" if what == "a missing file" else b"is not ROVA data") + HINT),
                        both[-200:])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
