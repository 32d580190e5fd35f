#!/bin/bash
# Runs the Linux program and the Windows one (the command after it) on the
# sample season: the same exit status, and the same report once CR LF is
# read as LF, with every line of the Windows report ending in CR LF.
set -euo pipefail
examples=$1 linux=$2
shift 2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$examples/make-sample-season.sh" "$dir/season"
linux_status=0 windows_status=0
(cd "$dir/season" && "$linux" </dev/null >"$dir/linux") || linux_status=$?
(cd "$dir/season" && "$@" </dev/null >"$dir/windows") || windows_status=$?
[ "$linux_status" -eq "$windows_status" ] || { echo "exit $linux_status vs $windows_status"; exit 1; }
if grep -q $'[^\r]$' "$dir/windows" || grep -q '^$' "$dir/windows"; then
    echo "a Windows line does not end in CR LF"; exit 1
fi
sed 's/\r$//' "$dir/windows" | cmp - "$dir/linux" || { sed 's/\r$//' "$dir/windows" | diff - "$dir/linux"; exit 1; }
