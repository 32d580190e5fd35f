#!/usr/bin/env python3
"""Checks the Windows zip's two documents as a Windows user reads them in
Notepad: README.txt (doc/README.windows.txt) and rovarank.txt (the manual
page rendered by packaging/manual-text.sh).

Usage: windows_documents_test.py SOURCE_DIR MANUAL_PAGE

Both are plain text: no Markdown marks, no man-page header or footer
(`ROVARANK(1)`), no word hyphenated at a line end, and no line wider than
78 columns.  The README is ASCII and leads with the page, then the console
program from cmd.exe, then PowerShell's UTF-16 redirection.
"""
import os
import re
import subprocess
import sys
import unittest

SOURCE = ""
PAGE = ""

# Each mark of Markdown that would show as it is in a plain text file.
MARKDOWN_MARKS = [
    ("a heading", re.compile(r"^#{1,6} ", re.M)),
    ("a heading's underline", re.compile(r"^(=+|-{3,})$", re.M)),
    ("a code fence", re.compile(r"^(```|~~~)", re.M)),
    ("code in backquotes", re.compile(r"`")),
    ("emphasis", re.compile(r"\*\*|__|(?<![\w*])\*\w[^*\n]*\*(?!\w)")),
    ("a link", re.compile(r"\]\(|<https?:")),
    ("a table", re.compile(r"^\|.*\|$", re.M)),
    ("a quotation", re.compile(r"^> ", re.M)),
    ("an escaped character", re.compile(r"\\[`*_#\[\]]")),
]

# A word cut at the line end: a letter and a hyphen, then a lower-case
# letter starting the next line.
HYPHENATED = re.compile(r"[A-Za-z]-\n\s*[a-z]")


def windows_readme():
    with open(os.path.join(SOURCE, "doc", "README.windows.txt"), "rb") as f:
        return f.read()


def manual_text():
    script = os.path.join(SOURCE, "packaging", "manual-text.sh")
    return subprocess.run([script, PAGE], check=True, capture_output=True).stdout


class WindowsDocuments(unittest.TestCase):
    def setUp(self):
        self.documents = {"README.txt": windows_readme(), "rovarank.txt": manual_text()}

    def test_each_is_plain_text_without_man_page_layout(self):
        for name, data in self.documents.items():
            with self.subTest(name):
                text = data.decode("utf-8")
                for what, mark in MARKDOWN_MARKS:
                    found = mark.search(text)
                    self.assertIsNone(found, f"{name} holds {what}: {found and found.group(0)!r}")
                self.assertFalse("ROVARANK(1)" in text, f"{name} has a man page's header or footer")
                cut = HYPHENATED.search(text)
                self.assertIsNone(cut, f"{name} hyphenates at a line end: {cut and cut.group(0)!r}")
                wide = [line for line in text.split("\n") if len(line) > 78]
                self.assertEqual(wide, [], f"{name} has lines wider than 78 columns")
                self.assertNotIn("\r", text, "CR LF is the zip's, not the source's")
                self.assertTrue(text.endswith("\n") and not text.endswith("\n\n"))
                self.assertFalse(text.startswith("\n"))

    def test_the_manual_is_the_whole_windows_text_in_one_page(self):
        text = self.documents["rovarank.txt"].decode("utf-8")
        headings = re.findall(r"^[A-Z][A-Z ]+$", text, re.M)
        self.assertEqual(headings[0], "NAME")
        self.assertEqual(headings[-1], "SEE ALSO")
        for heading in ("SYNOPSIS", "OPTIONS", "EXIT STATUS", "EXAMPLES"):
            self.assertIn(heading, headings)
        self.assertIn("-h, --help, /?", text)
        self.assertNotIn("TZ", text)
        self.assertFalse("\f" in text or "\n\n\n\n" in text,
                         "one continuous page, without a page break's blank lines")

    def test_the_readme_leads_with_the_page_then_cmd_then_powershell(self):
        data = self.documents["README.txt"]
        self.assertTrue(data.isascii(), "Notepad reads ASCII alike in every code page")
        text = data.decode("ascii")
        steps = ["rovarank.html", "cmd.exe", "PowerShell", "UTF-16", "cmd /c"]
        places = [text.find(step) for step in steps]
        self.assertNotIn(-1, places, dict(zip(steps, places)))
        self.assertEqual(places, sorted(places), dict(zip(steps, places)))
        for name in ("rovarank.exe", "rovarank.txt", "LICENSE.txt"):
            self.assertIn(name, text)
        self.assertNotRegex(text, r"\$ |~/|/usr/", "no Unix shell or path")

    def test_the_readme_names_the_rules_the_check_and_the_grid(self):
        text = re.sub(r"\s+", " ", self.documents["README.txt"].decode("ascii"))
        for what in ("rovarank.ini", "--check", "--format=grid", "--missing=dns", "--best=",
                     "rovarank.ini.txt", "UTF-8", "top ten"):
            self.assertIn(what, text)
        self.assertNotIn("everyone's points", text, "the chart shows ranks, not points")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: windows_documents_test.py SOURCE_DIR MANUAL_PAGE")
    SOURCE, PAGE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
