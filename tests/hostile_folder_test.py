#!/usr/bin/env python3
"""Runs the Linux program and the Windows one on one folder of hostile
names, made from Linux as a share or a copied disk brings them: a
backslash, device names, a drive letter and colon, a trailing dot or space,
< > " |, a right-to-left override, a pile of combining marks, a name of
spaces.  Every name the Windows build can open as itself it ranks exactly
as Linux does; the names it cannot take (< > " | and the backslash) are the
only difference, and its --check lists exactly those.

usage: hostile_folder_test.py LINUX_PROGRAM WINDOWS_COMMAND...

Checked: the Windows JSON and text report are, byte for byte once CR LF is
read as LF, Linux's on the same folder without the files of the names
Windows cannot take; Linux ranks those names too; Windows's --check gives
one "unopenable" problem for each of their files and nothing else, Linux's
--check gives none.

A second folder holds names that are no valid UTF-8 (a stray byte, a
sequence cut short), which Wine hands to the Windows build with U+FFFD in
their place: both builds give the same JSON, CSV, grid and --check JSON,
each name with one U+FFFD for each maximal subpart of its invalid bytes,
as Python's decoder (and a browser's) makes them.  The text reports
differ: Linux writes the name's own bytes for the terminal to show.
Overlong forms of three and four bytes, surrogates and code points past
U+10FFFF are left out, Wine counting their marks otherwise.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

# Base names, each given eight course files; ANNA stands beside Z:ANNA, and
# a folder B holds S.cd1 to S.cd8 beside B\S, so that a name opened as
# another file shows in the times.
OPENABLE = ["ANNA", "Z:ANNA", "aux", "CON", "NUL", "COM1", "lpt1", "PRN", "CONIN$", "dot.",
            "space ", "   ", "R\u202eL", "e" + "\u0301" * 60]
UNOPENABLE = ["B\\S", "AC\\DC", "A<B", "A>B", 'A"B', "A|B"]
FIRST_SECOND = 1700000000
NOT_UTF8 = [b"cut\xe6\x97", b"mid\xe6\x97x", b"c3\xc3", b"f0\xf0\x9f\x8f", b"ff\xff\xfe",
            b"lone\x80\x80", b"ov\xc0\xaf"]
GAP = b"gap\xe6\x97"


def record(ticks):
    return b"ROVA\0\0\0" + bytes([ticks // 840, ticks // 14 % 60, ticks % 14]) + b"\0\0"


def write_entrant(folder, base, number):
    for course in range(1, 9):
        path = os.path.join(os.fsencode(folder), os.fsencode(base) + b".cd%d" % course)
        with open(path, "wb") as out:
            out.write(record(100 + 13 * number + course * (number % 3 + 1)))
        when = FIRST_SECOND + 86400 * (number * 8 + course)
        os.utime(path, (when, when))


def write_folder(folder, bases):
    for number, base in enumerate(OPENABLE + UNOPENABLE):
        if base in bases:
            write_entrant(folder, base, number)
    os.mkdir(os.path.join(folder, "B"))
    for course in range(1, 9):
        with open(os.path.join(folder, "B", f"S.cd{course}"), "wb") as out:
            out.write(record(1))


def run(command, folder, *args):
    done = subprocess.run(command + list(args), cwd=folder, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120,
                          env=dict(os.environ, TZ="UTC", WINEDEBUG="-all"))
    return done.returncode, done.stdout.replace(b"\r\n", b"\n"), done.stderr


def check(failures, what, same, detail=""):
    print(f"{'same' if same else 'DIFFERENT'}: {what}")
    if not same:
        failures.append(what)
        if detail:
            print(f"  {detail}")


def check_not_utf8(failures, linux, windows, folder):
    """The names of NOT_UTF8, and one more whose course 3 file is missing,
    so that the diagnostic and a problem carry a cut name; standard error
    and --check's lines are left out, where Linux writes the name's own
    bytes in a message."""
    os.mkdir(folder)
    for number, base in enumerate(NOT_UTF8 + [GAP]):
        write_entrant(folder, base, number)
    os.remove(os.path.join(os.fsencode(folder), GAP + b".cd3"))
    for args in [("--format=json",), ("--format=csv",), ("--format=json", "--missing=dns"),
                 ("--format=grid", "--missing=dns"), ("--check", "--format=json")]:
        expected, got = run(linux, folder, *args)[:2], run(windows, folder, *args)[:2]
        check(failures, f"{' '.join(args)}: names no valid UTF-8, the same on both",
              expected == got, f"{expected!r}\n  vs {got!r}")
    ranked = json.loads(run(linux, folder, "--format=json", "--missing=dns")[1])["total"]
    check(failures, "one U+FFFD for each maximal subpart of a name's invalid bytes",
          sorted(r["name"] for r in ranked) ==
          sorted(base.decode("utf-8", "replace") for base in NOT_UTF8 + [GAP]),
          f"{[r['name'] for r in ranked]}")


def main():
    linux, windows = [sys.argv[1]], sys.argv[2:]
    root = tempfile.mkdtemp(prefix="rovarank-hostile-")
    failures = []
    try:
        whole, openable = os.path.join(root, "whole"), os.path.join(root, "openable")
        os.mkdir(whole)
        os.mkdir(openable)
        write_folder(whole, OPENABLE + UNOPENABLE)
        write_folder(openable, OPENABLE)
        for args in [("--format=json",), (), ("--format=csv",)]:
            shown = " ".join(args) or "text"
            expected, got = run(linux, openable, *args), run(windows, whole, *args)
            check(failures, f"{shown}: Windows on the folder, Linux on its openable names",
                  expected == got, f"{expected!r}\n  vs {got!r}")
        ranked = json.loads(run(linux, whole, "--format=json")[1])["total"]
        check(failures, "Linux ranks every name",
              sorted(r["name"] for r in ranked) == sorted(OPENABLE + UNOPENABLE))
        status, out, err = run(windows, whole, "--check", "--format=json")
        problems = json.loads(out)["problems"]
        expected = sorted((base, f"{base}.cd{course}", "unopenable")
                          for base in UNOPENABLE for course in range(1, 9))
        got = sorted((p["name"], p["file"], p["problem"]) for p in problems)
        check(failures, "Windows --check: each file of the names it cannot take, and no other",
              (status, got, json.loads(out)["entrants"]) == (1, expected, len(OPENABLE)),
              f"exit {status}, {got}, {err!r}")
        status, out, err = run(linux, whole, "--check", "--format=json")
        check(failures, "Linux --check: no problem",
              (status, json.loads(out)["problems"]) == (0, []), f"exit {status}, {out!r}")
        check_not_utf8(failures, linux, windows, os.path.join(root, "not-utf8"))
    finally:
        shutil.rmtree(root)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
