#!/usr/bin/env python3
"""Runs each given build of rovarank on folders whose season file is spelled
in other letter case, spelled twice, or is no regular file (a folder, a
FIFO, links to a device, to a folder, to nothing and in a loop), each
folder made from Linux.

usage: season_file_names_test.py LINUX_PROGRAM [WINDOWS_COMMAND...]

Checked, for every build: a season file in any letter case sets the rules
(the report is that of the same rules given as options); two or three
spellings are a usage error naming them all; anything that is no regular
file is the usage error "rovarank.ini: not a regular file", and nothing
waits on a FIFO.  Wine lists no link that leads nowhere, so there the
dangling link and the loop are no season file at all: the plain report.
"""

import os
import shutil
import subprocess
import sys
import tempfile

TRY_HELP = b"Try 'rovarank --help'.\n"
NOT_REGULAR = b"rovarank: rovarank.ini: not a regular file\n" + TRY_HELP


def record(ticks):
    return b"ROVA\0\0\0" + bytes([ticks // 840, ticks // 14 % 60, ticks % 14]) + b"\0\0"


def write_season(folder):
    for number, base in enumerate(["ANNA", "BEA", "CARL"]):
        for course in range(1, 9):
            path = os.path.join(folder, f"{base}.cd{course}")
            with open(path, "wb") as out:
                out.write(record(200 + 17 * ((number * 5 + course * 3) % 7)))
            os.utime(path, (1714550400, 1714550400))


def write(folder, name, text="best = 2\n"):
    with open(os.path.join(folder, name), "w", encoding="ascii") as out:
        out.write(text)


def link(folder, name, target):
    os.symlink(target, os.path.join(folder, name))


# Each case: what makes the folder's season file, and the run it must give:
# "best 2" (the rules of best = 2), "plain" (no season file) or the exact
# standard error of a usage error.
CASES = [
    ("ROVARANK.INI", lambda f: write(f, "ROVARANK.INI"), "best 2"),
    ("Rovarank.Ini", lambda f: write(f, "Rovarank.Ini"), "best 2"),
    ("a link rovaRANK.ini to a file", lambda f: (write(f, "rules.txt"),
                                                  link(f, "rovaRANK.ini", "rules.txt")), "best 2"),
    ("ROVARANK.INI and rovarank.ini",
     lambda f: (write(f, "rovarank.ini"), write(f, "ROVARANK.INI", "best = 3\n")),
     b"rovarank: rovarank.ini: found as both ROVARANK.INI and rovarank.ini\n" + TRY_HELP),
    ("three spellings",
     lambda f: (write(f, "rovarank.ini"), write(f, "Rovarank.ini"), write(f, "ROVARANK.INI")),
     b"rovarank: rovarank.ini: found as ROVARANK.INI, Rovarank.ini and rovarank.ini\n"
     + TRY_HELP),
    ("a folder", lambda f: os.mkdir(os.path.join(f, "rovarank.ini")), NOT_REGULAR),
    ("a FIFO", lambda f: os.mkfifo(os.path.join(f, "Rovarank.ini")), NOT_REGULAR),
    ("a link to a device", lambda f: link(f, "rovarank.ini", "/dev/zero"), NOT_REGULAR),
    ("a link to a folder", lambda f: link(f, "rovarank.ini", "/"), NOT_REGULAR),
    ("a link to nothing", lambda f: link(f, "rovarank.ini", "nowhere"), NOT_REGULAR),
    ("a link loop", lambda f: (link(f, "rovarank.ini", "loop"), link(f, "loop", "rovarank.ini")),
     NOT_REGULAR),
]

# What Wine cannot see.
UNSEEN_UNDER_WINE = {"a link to nothing", "a link loop"}


def run(command, folder, *args):
    try:
        done = subprocess.run(command + list(args), cwd=folder, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120,
                              env=dict(os.environ, TZ="UTC", WINEDEBUG="-all"))
    except subprocess.TimeoutExpired:
        return None, b"", b"timed out"
    return done.returncode, done.stdout.replace(b"\r\n", b"\n"), done.stderr.replace(b"\r\n", b"\n")


def main():
    builds = [("Linux", [sys.argv[1]])]
    if len(sys.argv) > 2:
        builds.append(("Windows", sys.argv[2:]))
    root = tempfile.mkdtemp(prefix="rovarank-season-file-")
    failures = []
    try:
        plain = os.path.join(root, "plain")
        os.mkdir(plain)
        write_season(plain)
        for system, command in builds:
            expected = {"plain": run(command, plain), "best 2": run(command, plain, "--best=2")}
            for number, (what, make, outcome) in enumerate(CASES):
                folder = os.path.join(root, f"{system}-{number}")
                os.mkdir(folder)
                write_season(folder)
                make(folder)
                if system == "Windows" and what in UNSEEN_UNDER_WINE:
                    outcome = "plain"
                want = expected[outcome] if isinstance(outcome, str) else (2, b"", outcome)
                got = run(command, folder)
                good = got == want and want[0] is not None
                print(f"{'good' if good else 'WRONG'}: {system}, {what}")
                if not good:
                    failures.append(f"{system}, {what}")
                    print(f"  exit {got[0]}, {got[2]!r}, {got[1][:120]!r}\n  wanted exit {want[0]},"
                          f" {want[2]!r}")
    finally:
        shutil.rmtree(root)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
