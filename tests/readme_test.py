#!/usr/bin/env python3
"""Checks the README and the users' README against the tree they describe.

Usage: readme_test.py SOURCE_DIR

The README leads with what a user needs, in a fixed order of sections, and
keeps everything for people who work on rovarank under one heading at the
end; the commands, files, report lines and version it names must be the
tree's own.  The users' README, which the packages carry, holds the user's
part alone.
"""
import os
import re
import subprocess
import sys
import unittest

SOURCE = ""

USER_SECTIONS = [
    "What rovarank does",
    "Get it",
    "Run it",
    "What the report means",
    "What you may notice",
]
DEVELOPER_HEADING = "Working on rovarank"
DEVELOPER_SUBSECTIONS = ["Building", "Testing", "Benchmark", "Fuzzing", "Layout"]
USER_README_SECTIONS = [
    "What it is",
    "How to run it",
    "What the report means",
    "Where the manual is",
]

# Words that belong to building and testing rovarank, or to how it works
# inside; none of them has a place in what a user reads.
DEVELOPER_WORDS = [
    "cmake",
    "ctest",
    "GoogleTest",
    "npm",
    "clang",
    "wasm",
    "WASI",
    "buffer",
    "build/",
    "build-web",
    "build-windows",
    "src/",
    "tests/",
    ".ci/run",
]

# The folders of the tree that the Layout need not name: build trees, the
# release folder and the version control's own.
UNLISTED_FOLDERS = re.compile(r"^(build.*|dist|\.git)$")


def read(*parts):
    with open(os.path.join(SOURCE, *parts), encoding="utf-8") as f:
        return f.read()


def strip_fences(text):
    """The text with every fenced code block blanked, line for line."""
    out, inside = [], False
    for line in text.split("\n"):
        if line.startswith("```"):
            inside = not inside
            out.append("")
        else:
            out.append("" if inside else line)
    return "\n".join(out)


def code_blocks(text):
    """The fenced code blocks of text, each as a list of lines."""
    blocks, current = [], None
    for line in text.split("\n"):
        if line.startswith("```"):
            if current is None:
                current = []
            else:
                blocks.append(current)
                current = None
        elif current is not None:
            current.append(line)
    return blocks


def headings(text, level):
    marker = "#" * level + " "
    return [
        line[len(marker):].strip()
        for line in strip_fences(text).split("\n")
        if line.startswith(marker)
    ]


def sections(text, level=2):
    """A dict from each heading of that level to the text under it (up to the
    next heading of that level or higher)."""
    result, name, lines = {}, None, []
    stop = re.compile(r"^#{1,%d} " % level)
    plain = strip_fences(text).split("\n")
    for raw, line in zip(text.split("\n"), plain):
        if stop.match(line):
            if name is not None:
                result[name] = "\n".join(lines)
            name = line.lstrip("#").strip() if line.startswith("#" * level + " ") else None
            lines = []
        elif name is not None:
            lines.append(raw)
    if name is not None:
        result[name] = "\n".join(lines)
    return result


def user_part(text):
    index = text.find("\n## " + DEVELOPER_HEADING + "\n")
    return text if index < 0 else text[:index]


def make_commands(text):
    """The make commands text names, in code blocks or in inline code, each
    as its list of words after "make"."""
    commands = []
    for block in code_blocks(text):
        for line in block:
            line = line.split("#", 1)[0].strip()
            if re.match(r"^(\w+=\S*\s+)*make(\s|$)", line):
                commands.append(line.split("make", 1)[1].split())
    for span in re.findall(r"`([^`\n]+)`", strip_fences(text)):
        if re.match(r"^make(\s|$)", span):
            commands.append(span.split()[1:])
    return commands


def makefile_targets():
    targets = set()
    for line in read("Makefile").split("\n"):
        match = re.match(r"^([A-Za-z0-9_. -]+?)\s*:(?!=)", line)
        if match and not line.startswith("\t"):
            targets.update(match.group(1).split())
    return targets - {".PHONY"}


def makefile_variables():
    return set(re.findall(r"^([A-Z_][A-Z0-9_]*)\s*[?:+]?=", read("Makefile"), re.M))


def project_version():
    match = re.search(r"^project\(rovarank VERSION (\d+\.\d+\.\d+)", read("CMakeLists.txt"), re.M)
    return match.group(1)


def manual_options():
    """The options the manual page's OPTIONS section lists, as typed."""
    page = read("doc", "rovarank.1.in")
    options = page.split("\n.SH OPTIONS\n", 1)[1].split("\n.SH ", 1)[0]
    found = []
    for word in re.findall(r"\\-\\-[a-z]+=?|\\-\\-(?![a-z])|\\-[a-zA-Z]\b|/\?", options):
        word = word.replace("\\-", "-")
        if word not in found:
            found.append(word)
    return found


def report_chunks(block):
    """A report excerpt's runs of lines between "..." lines."""
    chunks, current = [], []
    for line in block:
        if line.strip() == "...":
            if current:
                chunks.append(current)
            current = []
        else:
            current.append(line)
    if current:
        chunks.append(current)
    return chunks


class Documents(unittest.TestCase):
    def setUp(self):
        self.readme = read("README.md")
        self.user_readme = read("doc", "README.user.md")
        self.sample = read("examples", "sample-report.txt").split("\n")

    def assert_report_excerpts_are_the_sample(self, text, name):
        """Every code block that shows report lines shows the sample
        season's: each run of lines between "..." stands in the sample
        report as it is, and the runs in the sample's order."""
        excerpts = [b for b in code_blocks(text) if any("Rank    Name" in l for l in b)]
        self.assertTrue(excerpts, f"{name} shows no lines of a report")
        for block in excerpts:
            start = 0
            for chunk in report_chunks(block):
                while chunk and chunk[0] == "":
                    chunk = chunk[1:]
                found = next(
                    (i for i in range(start, len(self.sample) - len(chunk) + 1)
                     if self.sample[i:i + len(chunk)] == chunk),
                    None,
                )
                self.assertIsNotNone(
                    found, f"{name}: these lines are not the sample report's, "
                    f"in this order:\n" + "\n".join(chunk))
                start = found + len(chunk)

    def assert_no_developer_words(self, text, name):
        for word in DEVELOPER_WORDS:
            self.assertNotIn(word.lower(), text.lower(),
                             f"{name} names {word!r}, which belongs to people working on rovarank")

    def test_sections_stand_in_the_order_a_user_needs_them(self):
        self.assertEqual(headings(self.readme, 1), ["rovarank"])
        self.assertEqual(headings(self.readme, 2), USER_SECTIONS + [DEVELOPER_HEADING])

    def test_developer_material_stands_under_its_one_heading(self):
        developer = sections(self.readme)[DEVELOPER_HEADING]
        subsections = headings(developer, 3)
        self.assertEqual([s for s in subsections if s in DEVELOPER_SUBSECTIONS],
                         DEVELOPER_SUBSECTIONS)
        user = user_part(self.readme)
        stray = [s for s in headings(user, 3) if s in DEVELOPER_SUBSECTIONS]
        self.assertEqual(stray, [], "developer subsections before the developers' heading")
        self.assert_no_developer_words(user, "the README's user part")

    def test_the_user_part_names_no_make_target_but_dist(self):
        targets = [c[0] for c in make_commands(user_part(self.readme)) if c]
        self.assertEqual(set(targets), {"dist"})

    def test_every_make_command_names_a_target_and_variables_of_the_makefile(self):
        targets, variables = makefile_targets(), makefile_variables()
        commands = make_commands(self.readme)
        self.assertTrue(commands)
        for words in commands:
            for word in words:
                if "=" in word:
                    self.assertIn(word.split("=", 1)[0], variables, f"make {' '.join(words)}")
                elif not word.startswith("-"):
                    self.assertIn(word, targets, f"make {' '.join(words)}: no such target")

    def test_make_help_lists_every_target_of_the_makefile(self):
        done = subprocess.run(["make", "-s", "--no-print-directory", "help"], cwd=SOURCE,
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        listed = set()
        for line in done.stdout.split("\n")[1:]:
            names = re.match(r"^  ([a-z-]+(?:, [a-z-]+)*)  ", line)
            if names:
                listed.update(names.group(1).split(", "))
        self.assertEqual(listed, makefile_targets())

    def test_package_descriptions_say_what_the_program_does(self):
        for path in (("packaging", "org.example.rovarank.metainfo.xml.in"), ("debian", "control")):
            text = re.sub(r"\s+", " ", read(*path))
            for what in ("rovarank.ini", "--check", "standings grid", "best courses", "DNS",
                         "rank after each course of the top ten"):
                self.assertIn(what, text, "/".join(path))
            self.assertNotIn("everyone's points", text, "/".join(path))

    def test_report_excerpts_are_the_sample_report(self):
        self.assert_report_excerpts_are_the_sample(self.readme, "the README")
        first = sections(self.readme)[USER_SECTIONS[0]]
        self.assert_report_excerpts_are_the_sample(first, "the README's first section")
        self.assert_report_excerpts_are_the_sample(self.user_readme, "the users' README")

    def test_release_files_and_version_are_the_projects(self):
        version = project_version()
        named = re.findall(r"rovarank[-_ ](\d+\.\d+\.\d+)", self.readme)
        self.assertTrue(named)
        self.assertEqual(set(named), {version})
        get_it = sections(self.readme)["Get it"]
        for name in (f"rovarank-{version}.html", f"rovarank_{version}-1_amd64.deb",
                     f"rovarank-{version}-linux-x86_64.tar.gz",
                     f"rovarank-{version}-windows-x86_64.zip", "SHA256SUMS", "make dist"):
            self.assertIn(name, get_it)

    def test_the_command_line_of_the_manual_page_is_in_both_readmes(self):
        options = manual_options()
        self.assertIn("--format=", options)
        self.assertIn("/?", options)
        run_it = sections(self.readme)["Run it"]
        for option in options:
            self.assertIn("`" + option, run_it, f"the README's Run it lacks {option}")
        run_it = sections(self.user_readme)["How to run it"]
        for option in options:
            if option != "--":
                self.assertIn("`" + option, run_it, f"the users' README lacks {option}")

    def test_files_and_folders_it_names_exist(self):
        for image in re.findall(r"!\[[^\]]*\]\(([^)]+)\)", self.readme):
            self.assertTrue(os.path.isfile(os.path.join(SOURCE, image)), image)
        top = sorted(
            name for name in os.listdir(SOURCE)
            if os.path.isdir(os.path.join(SOURCE, name)) and not UNLISTED_FOLDERS.match(name))
        rooted = re.compile(r"^(%s)/" % "|".join(re.escape(name) for name in top))
        for path in re.findall(r"`([^`\s]+)`", strip_fences(self.readme)):
            if rooted.match(path):
                self.assertTrue(os.path.exists(os.path.join(SOURCE, path)), path)
        layout = sections(self.readme, 3).get("Layout", "")
        for name in top:
            self.assertIn(f"`{name}/", layout, f"the Layout does not name {name}/")

    def test_users_readme_is_what_a_user_needs_and_no_more(self):
        self.assertEqual(headings(self.user_readme, 2), USER_README_SECTIONS)
        self.assert_no_developer_words(self.user_readme, "the users' README")
        self.assertEqual(make_commands(self.user_readme), [])
        manual = sections(self.user_readme)["Where the manual is"]
        for place in ("man rovarank", "rovarank.1", "rovarank.txt"):
            self.assertIn(place, manual)

    def test_users_readme_names_the_page_the_desktop_entry_opens(self):
        entry = read("packaging", "org.example.rovarank.desktop")
        fields = dict(line.split("=", 1) for line in entry.split("\n") if "=" in line)
        command, page = fields["Exec"].split(" ", 1)
        self.assertEqual(command, "xdg-open")
        run_it = sections(self.user_readme)["How to run it"]
        self.assertIn(f"`{page}`", run_it)
        self.assertIn(f'"{fields["Name"]}"', run_it)
        self.assertIn("`rovarank.html` in the unpacked folder", run_it)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: readme_test.py SOURCE_DIR")
    SOURCE = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
