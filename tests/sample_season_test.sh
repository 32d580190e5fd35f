#!/bin/bash
# Runs the program (the command after the examples folder, e.g. an
# emulator and the program) on the generated sample season and compares its
# report, byte for byte once CR LF is read as LF, with the one kept beside
# the generator.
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
