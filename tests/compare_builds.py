#!/usr/bin/env python3
"""Runs the Linux program and the Windows one on generated seasons and
checks that both print the same report (once CR LF is read as LF) with the
same exit status.

usage: compare_builds.py LINUX_PROGRAM WINDOWS_COMMAND...

The seasons hold 1 to 512 entrants with ties, non-ASCII names, course files
whose names differ in letter case, dates from 1970 to 2150, files that are
no entrants, and runs that stop on a missing, empty, foreign or folder
course file.  Names are ones both systems can hold: none differs from
another only in letter case, and none holds a character Windows forbids.
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile

NAME_PIECES = ["a", "B", "zed", "Omar", "LI", "x9", "_", "-", "é", "Ø", "ß", "Ωμέγα",
               "日本", "한", "ё", "ü", "🏁", " ", "1", "~"]
FIRST_SECOND = 0              # 1970-01-01
LAST_SECOND = 5679360000      # 2150-01-01
SIZES = [1, 2, 3, 5, 17, 64, 512]
SEASONS_PER_SIZE = 3


def record(minutes, seconds, ticks):
    return b"ROVA\0\0\0" + bytes([minutes & 0xFF, seconds & 0xFF, ticks & 0xFF]) + b"\0\0"


def entrant_names(rng, count):
    names, folded = [], set()
    while len(names) < count:
        name = "".join(rng.choice(NAME_PIECES) for _ in range(rng.randint(1, 5))).strip()
        if name and not name.startswith(".") and name.lower() not in folded:
            folded.add(name.lower())
            names.append(name)
    return names


def course_time(rng, spread):
    if rng.random() < 0.03:
        return rng.randint(-128, 127), rng.randint(-128, 127), rng.randint(-128, 127)
    total = rng.randint(0, spread)
    return total // 840, total // 14 % 60, total % 14


def write(path, data, when):
    with open(path, "wb") as out:
        out.write(data)
    os.utime(path, (when, when))


def extension(rng, course):
    return rng.choice(["cd", "CD", "Cd"]) + str(course)


def break_one_file(rng, folder, names):
    """Makes one course file unusable, or none; returns what was done."""
    kind = rng.choice(["none", "none", "missing", "empty", "foreign", "folder"])
    if kind == "none":
        return kind
    victim = rng.choice(names)
    course = rng.randint(2, 8)
    for item in os.listdir(folder):
        if item.lower() == f"{victim}.cd{course}".lower():
            os.remove(os.path.join(folder, item))
    path = os.path.join(folder, f"{victim}.cd{course}")
    if kind == "empty":
        write(path, b"", LAST_SECOND // 2)
    elif kind == "foreign":
        write(path, b"ROVB and more", LAST_SECOND // 2)
    elif kind == "folder":
        os.mkdir(path)
    return f"{kind} {victim}.cd{course}"


def write_season(rng, folder, count):
    names = entrant_names(rng, count)
    spread = rng.choice([3, 50, 5000])
    for name in names:
        for course in range(1, 9):
            ext = "cd1" if course == 1 and rng.random() < 0.5 else extension(rng, course)
            write(os.path.join(folder, f"{name}.{ext}"), record(*course_time(rng, spread)),
                  rng.randint(FIRST_SECOND, LAST_SECOND))
    write(os.path.join(folder, "notes.cd1"), b"not a record", 0)
    write(os.path.join(folder, "abc.cd1x"), record(0, 0, 1), 0)
    write(os.path.join(folder, ".hidden.cd1"), record(0, 0, 1), 0)
    return break_one_file(rng, folder, names)


def run(command, folder):
    done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=120, env=dict(os.environ, TZ="UTC", WINEDEBUG="-all"))
    return done.returncode, done.stdout, done.stderr


def main():
    linux, windows = [sys.argv[1]], sys.argv[2:]
    rng = random.Random(20261220)
    failures = 0
    for count in SIZES:
        for season in range(SEASONS_PER_SIZE):
            folder = tempfile.mkdtemp(prefix="rovarank-compare-")
            try:
                broken = write_season(rng, folder, count)
                linux_run, windows_run = run(linux, folder), run(windows, folder)
                windows_out = windows_run[1].replace(b"\r\n", b"\n")
                same = (linux_run[0] == windows_run[0] and linux_run[1] == windows_out
                        and linux_run[2] == windows_run[2] == b"")
                print(f"{count:3} entrants, season {season}, {broken}: exit {linux_run[0]}, "
                      f"{len(linux_run[1])} bytes, {'same' if same else 'DIFFERENT'}")
                if not same:
                    failures += 1
                    keep = folder + "-kept"
                    shutil.copytree(folder, keep, symlinks=True)
                    print(f"  season kept in {keep}; exit {linux_run[0]} vs {windows_run[0]}, "
                          f"stderr {linux_run[2]!r} vs {windows_run[2]!r}")
            finally:
                shutil.rmtree(folder)
    print(f"{len(SIZES) * SEASONS_PER_SIZE - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
