#!/bin/bash
# Runs the program on the generated sample season and compares its report,
# byte for byte, with the one kept beside the generator.
set -euo pipefail
program=$1 examples=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$examples/make-sample-season.sh" "$dir/season"
status=0
(cd "$dir/season" && "$program" >"$dir/report") || status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
cmp "$dir/report" "$examples/sample-report.txt" || { diff "$dir/report" "$examples/sample-report.txt"; exit 1; }
