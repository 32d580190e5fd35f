#!/bin/bash
# Runs rovarank.exe under Wine on a console of its own (a pseudo-terminal
# from script(1)), on a season whose entrant's name is not ASCII:
# - started from cmd.exe, the name shows right, so the console was set to
#   UTF-8, and it does not wait (Wine's cmd.exe reports its own code page
#   afterwards whatever the program left, so the restore cannot be seen);
# - started from cmd.exe in a folder without record files, the diagnostic
#   is followed by a line end, so the prompt starts on a line of its own;
# - started alone, as from Explorer, it asks for Enter and ends on it.
set -euo pipefail
wine=$1 program=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
season=$dir/season
mkdir "$season"
for course in 1 2 3 4 5 6 7 8; do
    printf 'ROVA\0\0\0\1\2\3\0\0' >"$season/Émilie.cd$course"
done
windows_program=$(WINEDEBUG=-all "$wine" winepath -w "$program" 2>/dev/null)
export WINEDEBUG=-all TZ=UTC
cd "$season"

timeout 60 script -qec "$wine cmd /c '$windows_program'" /dev/null \
    </dev/null >"$dir/from-cmd" || { echo "from cmd.exe: exit status $?"; exit 1; }
names=$(grep -a -c 'Émilie' "$dir/from-cmd" || true)
[ "$names" -eq 9 ] || { echo "from cmd.exe: the name shows right on $names lines, not 9"; exit 1; }
if grep -a -q 'Press Enter' "$dir/from-cmd"; then echo "from cmd.exe: it asked for Enter"; exit 1; fi

# Enter is typed every second until the program has ended: it flushes what
# was typed before it asked.  The typing ends on a broken pipe, which is no
# failure.
set +o pipefail
status=0
(while sleep 1; do printf '\r'; done) |
    timeout 60 script -qec "$wine '$program'" /dev/null >"$dir/alone" || status=$?
[ "$status" -eq 0 ] || { echo "alone: exit status $status"; exit 1; }
grep -a -q 'Press Enter to close this window\.' "$dir/alone" || { echo "alone: it did not ask"; exit 1; }
grep -a -q ' 8 pts' "$dir/alone" || { echo "alone: no total ranking"; exit 1; }
# The console's cursor sequences stripped, the diagnostic's line ends
# (the pseudo-terminal adds a CR to the console's own CR LF).
mkdir "$dir/empty"
status=0
(cd "$dir/empty" && timeout 60 script -qec "$wine cmd /c '$windows_program'" /dev/null \
    </dev/null >"$dir/not-found") || status=$?
[ "$status" -eq 1 ] || { echo "without record files: exit status $status, not 1"; exit 1; }
sed -e 's/\x1b\[[?0-9;]*[a-zA-Z]//g' "$dir/not-found" | grep -a -q $'^ROVA data not found\.\r' ||
    { echo "without record files: no line end after the diagnostic"; exit 1; }

# Standard error shows names as standard output does: on the console,
# whether or not the report goes there too, and as UTF-8 redirected; a
# usage error, written before the report starts, as well.
mkdir "$dir/gap"
for course in 1 2 3 4 5 7 8; do
    printf 'ROVA\0\0\0\1\2\3\0\0' >"$dir/gap/PÉTER.cd$course"
done
# ANNA has raced course 6, so PÉTER's is missing rather than not raced yet.
for course in 1 2 3 4 5 6 7 8; do
    printf 'ROVA\0\0\0\1\2\4\0\0' >"$dir/gap/ANNA.cd$course"
done
cd "$dir/gap"
# The run that stops at a file gives the console the ways past it.
hint="rovarank: to rank with missing results as DNS, run rovarank --missing=dns"
for case in "console:--missing=dns" "report to NUL:--missing=dns '>' NUL" "usage error:Ézé" \
    "stop:"; do
    timeout 60 script -qec "$wine cmd /c '$windows_program' ${case#*:}" /dev/null \
        </dev/null >"$dir/error" || true
    expected='PÉTER.cd6'
    [ "${case%%:*}" = "usage error" ] && expected="rovarank: Ézé"
    [ "${case%%:*}" = "stop" ] && expected="^$hint"
    sed -e 's/\x1b\[1C/ /g' -e 's/\x1b\[[?0-9;]*[a-zA-Z]//g' "$dir/error" | grep -a -q "$expected" ||
        { echo "standard error, ${case%%:*}: '$expected' does not show right"; exit 1; }
done
timeout 60 "$wine" "$program" --missing=dns 2>"$dir/redirected" >/dev/null
[ "$(cat "$dir/redirected")" = $'PÉTER: no course 6 file (PÉTER.cd6)\r' ] ||
    { echo "standard error redirected: not UTF-8 with CR LF"; exit 1; }
timeout 60 "$wine" "$program" 2>"$dir/redirected" >/dev/null || true
[ ! -s "$dir/redirected" ] || { echo "standard error redirected: a hint after the stop"; exit 1; }

echo "from cmd.exe: the name shows right, it does not wait, a diagnostic ends its line;" \
    "alone: it asks for Enter; standard error shows names right on a console and redirected;" \
    "a stop gives the console a hint"
