#!/usr/bin/env python3
"""Compiles the results page's style sheet into the program: a C++ source
that defines RESULTS_PAGE_STYLE, the sheet's bytes as they stand, and
RESULTS_PAGE_STYLE_HASH, the base64 of their SHA-256, which the page's
Content-Security-Policy names as the one style it allows.

  scripts/make-style.py STYLE SOURCE
"""

import base64
import hashlib
import pathlib
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
from c_literal import c_string  # noqa: E402


def main(arguments):
    if len(arguments) != 2:
        sys.stderr.write(__doc__)
        return 2
    style = pathlib.Path(arguments[0]).read_bytes()
    if b"\r" in style:
        sys.stderr.write(f"{arguments[0]}: the style sheet must have LF line ends\n")
        return 1
    digest = base64.b64encode(hashlib.sha256(style).digest()).decode("ascii")
    text = ("// Made by scripts/make-style.py from src/results_page.css.\n"
            '#include "results_page.hpp"\n\n'
            f"const char RESULTS_PAGE_STYLE[] =\n    {c_string(style, break_lines=True)};\n\n"
            f'const char RESULTS_PAGE_STYLE_HASH[] = "{digest}";\n')
    pathlib.Path(arguments[1]).write_text(text, encoding="ascii", newline="\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
