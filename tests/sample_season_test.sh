#!/bin/bash
# Runs the program (the command after the examples folder, e.g. an
# emulator and the program) on the generated sample season and compares its
# report, byte for byte once CR LF is read as LF, with the one kept beside
# the generator; then with the example season file beside it, which it
# must read without a problem.
set -euo pipefail
examples=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$examples/make-sample-season.sh" "$dir/season"
status=0
(cd "$dir/season" && "$@" </dev/null >"$dir/raw") || status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
sed 's/\r$//' "$dir/raw" >"$dir/report"
cmp "$dir/report" "$examples/sample-report.txt" || { diff "$dir/report" "$examples/sample-report.txt"; exit 1; }

cp "$examples/rovarank.ini" "$dir/season/"
(cd "$dir/season" && "$@" --check </dev/null >"$dir/check") ||
    { echo "the example season file: --check found a problem"; cat "$dir/check"; exit 1; }
[ "$(sed 's/\r$//' "$dir/check")" = "0 problems; 6 entrants" ] || { cat "$dir/check"; exit 1; }
(cd "$dir/season" && "$@" </dev/null >"$dir/raw") || { echo "the example season file: no report"; exit 1; }
[ "$(head -n 1 "$dir/raw" | sed 's/\r$//')" = "Spring League 2024" ] ||
    { echo "the example season file's title is not first"; exit 1; }
grep -q '(' "$dir/raw" || { echo "the example season file's best 6 dropped no score"; exit 1; }
