#!/usr/bin/env python3
"""Checks that the README and the manual page list the JSON members, and the
CSV columns, in the order the program writes them.

Usage: documented_members_test.py PROGRAM SOURCE_DIR

The program ranks the sample season in a fresh folder; its JSON gives the
order of the top-level members, of a course result's and of a total row's.
Each document's lists are read from its text: the README's sentence and
its shortened example, the manual page's list of members and the members
it names for each row.  A document may name members that only some runs
write (they are passed over here), but it must name every member this run
writes, in this run's order.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

PROGRAM = ""
SOURCE = ""


def read(*parts):
    with open(os.path.join(SOURCE, *parts), encoding="utf-8") as f:
        return f.read()


def between(text, start, end):
    """The text after the first start and before the next end."""
    at = text.index(start) + len(start)
    return text[at:text.index(end, at)]


def walk(value):
    """Every member name of value in the order written, each list's first
    object standing for the rest."""
    if isinstance(value, list):
        return walk(value[0]) if value else []
    if not isinstance(value, dict):
        return []
    names = []
    for name, member in value.items():
        names += [name] + walk(member)
    return names


def sample_run(*arguments):
    with tempfile.TemporaryDirectory() as season:
        subprocess.run([os.path.join(SOURCE, "examples", "make-sample-season.sh"), season],
                       check=True, capture_output=True)
        env = dict(os.environ, TZ="UTC")
        return subprocess.run([PROGRAM, *arguments, season], check=True, capture_output=True,
                              env=env).stdout.decode("utf-8")


class DocumentedMembers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        data = json.loads(sample_run("--format=json"))
        cls.written = {
            "top level": list(data),
            "course result": list(data["courses"][0]["results"][0]),
            "total row": list(data["total"][0]),
        }
        cls.walk = walk(data)
        cls.csv_header = sample_run("--format=csv").split("\r\n", 1)[0]

    def assert_in_written_order(self, listed, what, document):
        written = self.written[what]
        self.assertEqual([name for name in listed if name in written], written,
                         f"{document} lists the {what}'s members as {listed}")

    def test_the_readme_lists_them_as_written(self):
        text = between(read("README.md"), "**The results as data.**", "```\n")
        members, rows = text.split("Each course result holds", 1)
        result, total = rows.split("each total row", 1)
        self.assert_in_written_order(re.findall(r'`"(\w+)"`', members), "top level", "the README")
        self.assert_in_written_order(re.findall(r"`(\w+)`", result), "course result", "the README")
        self.assert_in_written_order(re.findall(r"`(\w+)`", total), "total row", "the README")

    def test_the_readmes_example_is_shortened_output(self):
        example = between(read("README.md"), "Shortened:\n\n```json\n", "```\n")
        names = [name for name in re.findall(r'"(\w+)":', example) if name in self.walk]
        self.assertEqual(names, self.walk)

    def test_the_manual_page_lists_them_as_written(self):
        page = read("doc", "rovarank.1.in")
        block = between(page, "Its members", "\n.PP\n.B \\-\\-format=csv")
        self.assert_in_written_order(re.findall(r"^\.TP\n\.B (\w+)$", block, re.M), "top level",
                                     "the manual page")
        items = {item.split("\n", 1)[0][3:]: item for item in block.split("\n.TP\n")[1:]}
        for member, what in (("courses", "course result"), ("total", "total row")):
            row = items[member].split("each an object with", 1)[1]
            listed = re.findall(r"^\.BR? (\w+)(?: [,;.])?$", row, re.M)
            self.assert_in_written_order(listed, what, "the manual page")

    def test_both_give_the_csv_header_as_written(self):
        readme = between(read("README.md"), "`--format=csv` writes", "```\n\n")
        self.assertTrue(f"```\n{self.csv_header}\n" in readme,
                        f"the README's CSV example does not start with {self.csv_header}")
        page = read("doc", "rovarank.1.in")
        self.assertTrue(f"\n.BR {self.csv_header} ;\n" in page,
                        f"the manual page does not give the header {self.csv_header}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: documented_members_test.py PROGRAM SOURCE_DIR")
    PROGRAM, SOURCE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
