#!/usr/bin/env python3
"""Runs the Linux program and the Windows one, with rules, on folders whose
listing is hard to read alike: a flood of empty course files beside sound
entrants, more entrants than are ranked, names of empty files alone, two
spellings of one course file, and names that reach no regular file (a
FIFO, a device, a loop of links, a folder, a dangling link).  Each folder
is made from Linux, as a share or a copied disk brings it.

usage: rules_listing_test.py LINUX_PROGRAM WINDOWS_COMMAND...

Checked: for each folder and each run, Windows's exit status, standard
output (once CR LF is read as LF) and standard error are Linux's; and
with rules Linux's course tables are those of the plain run, which ranks
the first 512 usable course 1 files by name.
"""

import os
import shutil
import subprocess
import sys
import tempfile

from hostile_folder_test import check

FIRST_SECOND = 1700000000


def record(ticks):
    return b"ROVA\0\0\0" + bytes([ticks // 840, ticks // 14 % 60, ticks % 14]) + b"\0\0"


def write(folder, name, data, day=0):
    path = os.path.join(folder, name)
    with open(path, "wb") as out:
        out.write(data)
    when = FIRST_SECOND + 86400 * day
    os.utime(path, (when, when))


def write_entrants(folder, count, courses=range(1, 9)):
    for i in range(count):
        for course in courses:
            write(folder, f"E{i:04d}.cd{course}", record((60 + (i * 7 + course * 3) % 1100) * 14),
                  course)


def flood(folder):
    write_entrants(folder, 300)
    for i in range(8000):
        write(folder, f"A{i:04d}.cd3", b"")


def many(folder):
    write_entrants(folder, 1100)


def junk(folder):
    write_entrants(folder, 5)
    for i in range(1, 513):
        write(folder, f"A{i:03d}.cd5", b"")


def spellings(folder):
    write(folder, "dan.cd1", record(9 * 840))
    for course in range(2, 9):
        write(folder, f"DAN.cd{course}", record(9 * 840), course)
        write(folder, f"Dan.cd{course}", record(840), course)


def kinds(folder):
    write_entrants(folder, 6)
    os.remove(os.path.join(folder, "E0000.cd3"))
    os.mkfifo(os.path.join(folder, "E0000.cd3"))
    os.remove(os.path.join(folder, "E0001.cd3"))
    os.symlink("/dev/null", os.path.join(folder, "E0001.cd3"))
    os.remove(os.path.join(folder, "E0002.cd3"))
    os.symlink("E0002.cd3", os.path.join(folder, "E0002.cd3"))
    os.remove(os.path.join(folder, "E0003.cd3"))
    os.mkdir(os.path.join(folder, "E0003.cd3"))
    os.remove(os.path.join(folder, "E0004.cd3"))
    os.symlink("nowhere", os.path.join(folder, "E0004.cd3"))
    os.mkfifo(os.path.join(folder, "PIPE.cd1"))
    os.symlink("/dev/zero", os.path.join(folder, "ZERO.cd1"))
    os.symlink("LOOP.cd2", os.path.join(folder, "LOOP.cd2"))


def limit(folder):
    write_entrants(folder, 1)
    for i in range(65536):
        write(folder, f"B{i:05d}.cd2", b"x")


FOLDERS = [flood, many, junk, spellings, kinds, limit]
RUNS = [("--ties=place",), ("--ties=share", "--format=json"), ("--missing=dns",),
        ("--missing=dns", "--check"), ("--check", "--format=json")]


def run(command, folder, *args):
    done = subprocess.run(command + list(args), cwd=folder, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=300,
                          env=dict(os.environ, TZ="UTC", WINEDEBUG="-all"))
    return done.returncode, done.stdout.replace(b"\r\n", b"\n"), done.stderr.replace(b"\r\n", b"\n")


def course_tables(report):
    return report[:report.find(b"\nTotal Ranking\n")]


def main():
    linux, windows = [sys.argv[1]], sys.argv[2:]
    root = tempfile.mkdtemp(prefix="rovarank-listing-")
    failures = []
    try:
        for make in FOLDERS:
            folder = os.path.join(root, make.__name__)
            os.mkdir(folder)
            make(folder)
            for args in RUNS:
                shown = f"{make.__name__}: {' '.join(args)}"
                expected, got = run(linux, folder, *args), run(windows, folder, *args)
                check(failures, f"{shown}: Windows as Linux", expected == got,
                      f"{expected!r:.1000}\n  vs {got!r:.1000}")
            if make in (flood, many):
                plain, ranked = run(linux, folder), run(linux, folder, "--ties=place")
                check(failures, f"{make.__name__}: the rules' course tables are the plain run's",
                      course_tables(plain[1]) == course_tables(ranked[1]) and plain[1])
    finally:
        shutil.rmtree(root)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
