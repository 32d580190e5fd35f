#!/usr/bin/env python3
"""The results page (--format=html) as a user's script makes it: a small
season with an entrant list and corrections against its committed page,
the same bytes in every zone and run at the same SOURCE_DATE_EPOCH, its
style allowed by its hash alone, its tables against the JSON, every word
from the catalog (the pseudo-language marks them all), and the command
line's errors: an unknown language, a malformed SOURCE_DATE_EPOCH, a
write error.  Given a second program (the Windows build under Wine), the
two write the same bytes.

Usage: results_page_test.py PROGRAM [OTHER_PROGRAM...]
"""
import base64
import hashlib
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from data_formats_test import header, write

PROGRAM = None
OTHER = None
HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "results_page_golden.html")
STYLE = os.path.join(HERE, os.pardir, "src", "results_page.css")
# 2025-12-21 23:59 UTC: a zone the page's date took would show another
# day; the record files' noon UTC is the same day in each zone.
EPOCH = "1766361599"
ZONES = ["UTC", "America/New_York", "Asia/Tokyo", "Pacific/Honolulu"]

NAMES = [b"ANNA", b"BEN", b"CARL", b"DORA"]
LISTED = ("file,name,club,number,category\n"
          "ANNA,Anna <b>&amp;</b>,\"OK \"\"Rova\"\"\",7,W21\n"
          "BEN,Ben\u202e,Club's,12,M21\n"
          "CARL,Carl,,,M21\n")
CORRECTIONS = ("entrant,course,action,value,reason\n"
               "BEN,1,time,+25,jump start\n"
               "ANNA,4,dsq,,cut the course <script>\n"
               "*,3,void,,fog & rain\n"
               "DORA,,points,-2,late entry\n")
SEASON_FILE = ("title = Spring \"Cup\" <2025> & more\nmissing = dns\nbest = 6\n"
               "tiebreak = countback\n")


def write_season(folder):
    """ANNA fastest, DORA slowest, BEN without course 2, DORA not listed."""
    for i, base in enumerate(NAMES):
        for course in range(1, 9):
            if (base, course) != (b"BEN", 2):
                write(folder, base + b".cd%d" % course, header((120 + 10 * i + course) * 14),
                      course)
    for name, text in (("entrants.csv", LISTED), ("adjustments.csv", CORRECTIONS),
                       ("rovarank.ini", SEASON_FILE)):
        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="") as f:
            f.write(text)


def run(folder, *args, zone="UTC", epoch=EPOCH, command=None):
    env = {"TZ": zone, "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "WINEDEBUG": "-all"}
    if "WINEPREFIX" in os.environ:
        env["WINEPREFIX"] = os.environ["WINEPREFIX"]
    if epoch is not None:
        env["SOURCE_DATE_EPOCH"] = epoch
    done = subprocess.run([*(command or [PROGRAM]), *args], cwd=folder, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def style_and_hash(page):
    style = re.search(rb"<style>(.*?)</style>", page, re.S).group(1)
    policy = re.search(rb'<meta http-equiv="Content-Security-Policy" content="([^"]*)">',
                       page).group(1)
    return style, policy


def without_style(page, version):
    """The page with its style sheet, the sheet's hash and the program's
    version left out, so that the committed page holds the writer's bytes
    alone."""
    style, policy = style_and_hash(page)
    digest = re.search(rb"'sha256-([^']*)'", policy).group(1)
    page = page.replace(style, b"STYLE", 1).replace(digest, b"HASH", 1)
    return page.replace(b"<p>" + version + b"</p>", b"<p>rovarank VERSION</p>")


class Text(html.parser.HTMLParser):
    """Every text of a page outside <style>: each <bdi> (a name, a club, a
    file's name, a reason: data) and the <title> (the season's title,
    else the heading's words) as a mark of its own, each title and
    aria-label attribute as a text of its own; and every table's rows as
    the text of their cells."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stream, self.attributes, self.tables = [], [], []
        self.skip = 0
        self.cell = None

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("title", "aria-label"):
                self.attributes.append(value)
        if tag in ("style", "bdi", "title"):
            self.skip += 1
        if tag in ("bdi", "title"):
            self.stream.append("\0")
        if tag == "table":
            self.tables.append([])
        if tag == "tr":
            self.tables[-1].append([])
        if tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("style", "bdi", "title"):
            self.skip -= 1
        if tag in ("td", "th"):
            self.tables[-1][-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if self.skip == 0:
            self.stream.append(data)


def parsed(page):
    text = Text()
    text.feed(page.decode("utf-8"))
    text.close()
    return text


def unmarked_words(text):
    """The words of text outside the pseudo-language's marks, a <bdi> ("\\0")
    being data."""
    words, depth, word = [], 0, ""
    for char in text:
        depth += 1 if char == "\u27e6" else -1 if char == "\u27e7" else 0
        if char.isalpha() and depth == 0:
            word += char
        elif word:
            words.append(word)
            word = ""
    return words + ([word] if word else [])


class ResultsPage(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="rovarank-page-")
        write_season(self.folder)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def page(self, *args, **where):
        status, out, err = run(self.folder, "--format=html", *args, **where)
        self.assertEqual((status, err), (0, b""), args)
        return out

    def test_the_page_of_a_season_with_a_list_and_corrections(self):
        with open(GOLDEN, "rb") as f:
            golden = f.read()
        page = self.page()
        version = subprocess.run([PROGRAM, "--version"], capture_output=True).stdout.strip()
        self.assertEqual(without_style(page, version).decode("utf-8"), golden.decode("utf-8"))
        self.assertNotIn(b"\r", page)

    def test_its_one_style_is_allowed_by_its_hash_and_nothing_else(self):
        page = self.page()
        style, policy = style_and_hash(page)
        with open(STYLE, "rb") as f:
            self.assertEqual(style, f.read())
        digest = base64.b64encode(hashlib.sha256(style).digest())
        self.assertEqual(policy, b"default-src 'none'; style-src 'sha256-" + digest +
                         b"'; base-uri 'none'; form-action 'none'")
        self.assertEqual(page.count(b"<style"), 1)
        self.assertNotIn(b"<script", page.lower())
        self.assertNotIn(b" src=", page)
        self.assertNotIn(b" style=", page)
        self.assertEqual(set(re.findall(rb' href="(.)', page)), {b"#"})

    def test_the_same_bytes_in_every_zone_and_every_run(self):
        pages = {self.page(zone=zone) for zone in ZONES for _ in range(2)}
        self.assertEqual(len(pages), 1)
        self.assertIn(b"<p>Made on 12/21/25, 11:59 PM UTC</p>", pages.pop())

    def test_without_source_date_epoch_it_says_the_time_of_the_run(self):
        before = int(time.time())
        page = self.page(epoch=None)
        after = int(time.time())
        made = {self.page(epoch=str(second)) for second in range(before, after + 1)}
        self.assertIn(page, made)

    def test_a_malformed_source_date_epoch_is_a_usage_error(self):
        for value in ["", "now", "-1", "+1", "1.5", " 1", "1 ", "1e9", "253402300800"]:
            status, out, err = run(self.folder, "--format=html", epoch=value)
            self.assertEqual((status, out), (2, b""), value)
            self.assertEqual(err.decode("utf-8"),
                             "rovarank: SOURCE_DATE_EPOCH: not a number of seconds since 1970: "
                             f"'{value}'\nTry 'rovarank --help'.\n")
        # The other formats do not read it.
        status, _, err = run(self.folder, "--format=json", epoch="now")
        self.assertEqual((status, err), (0, b""))

    def test_an_unknown_language_is_a_usage_error_naming_the_codes(self):
        listed = "(en, de, fr, es, sv or cs)\nTry 'rovarank --help'.\n"
        for args, why in [(["--lang=xx"], "--lang: unknown language 'xx' "),
                          (["--lang="], "--lang: unknown language '' "),
                          (["--lang=english"], "--lang: unknown language 'english' ")]:
            status, out, err = run(self.folder, "--format=html", *args)
            self.assertEqual((status, out, err.decode("utf-8")), (2, b"", "rovarank: " + why +
                                                                   listed), args)
        with open(os.path.join(self.folder, "rovarank.ini"), "a", encoding="utf-8") as f:
            f.write("lang = xx\n")
        status, out, err = run(self.folder, "--format=html")
        self.assertEqual((status, out, err.decode("utf-8")),
                         (2, b"", "rovarank: rovarank.ini:5: lang: unknown language 'xx' " +
                          listed))

    def test_the_language_from_the_option_or_the_season_file(self):
        self.assertIn(b'<html lang="de" dir="ltr">', self.page("--lang=DE"))
        self.assertIn(b'<html lang="en" dir="ltr">', self.page())
        with open(os.path.join(self.folder, "rovarank.ini"), "a", encoding="utf-8") as f:
            f.write("lang = Cs\n")
        self.assertIn(b'<html lang="cs" dir="ltr">', self.page())
        self.assertIn(b'<html lang="sv" dir="ltr">', self.page("--lang=sv"))

    def test_the_language_changes_nothing_but_the_results_page(self):
        def outputs(*args):
            return [run(self.folder, *args, f"--format={f}") for f in ("text", "json", "csv",
                                                                       "grid")]
        english = outputs()
        self.assertEqual(outputs("--lang=cs"), english)
        with open(os.path.join(self.folder, "rovarank.ini"), "a", encoding="utf-8") as f:
            f.write("lang = de\n")
        self.assertEqual(outputs(), english)
        # Without a season file --lang leaves the plain run as it is.
        os.remove(os.path.join(self.folder, "rovarank.ini"))
        plain = run(self.folder)
        self.assertEqual(run(self.folder, "--lang=fr"), plain)
        self.assertEqual(plain[0], 1, "the plain run stops at BEN's missing file")

    def test_a_write_error_exits_1(self):
        with open("/dev/full", "wb") as full:
            done = subprocess.run([PROGRAM, "--format=html"], cwd=self.folder, stdout=full,
                                  stderr=subprocess.PIPE, env={"TZ": "UTC",
                                                               "SOURCE_DATE_EPOCH": EPOCH})
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, b"rovarank: write error: No space left on device\n")

    def test_every_word_of_the_page_comes_from_the_catalog(self):
        # A run that stops at a missing file says why.
        status, stopped, _ = run(self.folder, "--format=html", "--lang=qps", "--missing=stop")
        self.assertEqual(status, 1)
        self.assertIn("\u27e6The ranking stopped: ", stopped.decode("utf-8"))
        pages = [self.page("--lang=qps"), stopped]
        # A course not raced, the other rules.
        for base in NAMES:
            os.remove(os.path.join(os.fsencode(self.folder), base + b".cd8"))
        pages.append(self.page("--lang=qps", "--points=10,8,6", "--best=1", "--ties=share",
                               "--tiebreak=last,countback", "--categories=own"))
        self.assertIn("\u27e6Not raced yet\u27e7", pages[-1].decode("utf-8"))
        for page in pages:
            marked = parsed(page)
            self.assertEqual(unmarked_words("".join(marked.stream)), [])
            for value in marked.attributes:
                self.assertTrue(value.startswith("\u27e6") and value.endswith("\u27e7"), value)
        # The check finds the words of a page that is not marked.
        english = parsed(self.page())
        self.assertIn("Standings", unmarked_words("".join(english.stream)))

    def test_every_table_holds_the_rows_of_the_json(self):
        status, out, _ = run(self.folder, "--format=json")
        results = json.loads(out)
        tables = parsed(self.page()).tables
        # The standings, each category's, the eight courses and the corrections.
        self.assertEqual(len(tables), 1 + len(results["categories"]) + 8 + 1)
        standings = [results["total"]] + [c["total"] for c in results["categories"]]
        for table, rows in zip(tables, standings):
            self.assertEqual([(r[0], r[-2]) for r in table[1:]],
                             [(str(r["rank"]), str(r["points"])) for r in rows])
        for table, course in zip(tables[3:11], results["courses"]):
            # A time the corrections changed is marked.
            self.assertEqual([(r[0], r[2]) for r in table[1:]],
                             [("" if r["rank"] is None else str(r["rank"]),
                               (r["time"] + " *" * (r["penalty"] != 0)) if r["time"] else
                               "DSQ" if r["status"] == "dsq" else "DNS")
                              for r in course["results"]])
        self.assertEqual([r[3] for r in tables[-1][1:]],
                         [a["reason"] for a in results["adjustments"]])


class SameBytesOnBothSystems(unittest.TestCase):
    def test_the_same_page_from_both_builds(self):
        folder = tempfile.mkdtemp(prefix="rovarank-page-")
        try:
            write_season(folder)
            for lang in ("en", "cs", "qps"):
                mine = run(folder, "--format=html", "--lang=" + lang)
                other = run(folder, "--format=html", "--lang=" + lang, command=OTHER)
                self.assertEqual(mine[0], 0, mine[2])
                self.assertEqual(other, mine, lang)
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    OTHER = sys.argv[2:]
    tests = SameBytesOnBothSystems if OTHER else ResultsPage
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(tests)
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
