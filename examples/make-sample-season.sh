#!/bin/bash
# Writes the sample season into the directory given (created if need be):
# six entrants, eight courses each, with the files' dates set so that the
# report shows the season's own race days rather than checkout time.
set -euo pipefail
dir=${1:?usage: make-sample-season.sh DIRECTORY}
mkdir -p "$dir"
cd "$dir"
rm -f ./*.cd[1-8]

# record NAME COURSE MINUTES SECONDS TICKS DATE
record() {
    local file="$1.cd$2"
    printf 'ROVA\0\0\0' >"$file"
    printf "\\x$(printf %02x $((10#$3)))\\x$(printf %02x $((10#$4)))\\x$(printf %02x $((10#$5)))\\0\\0" >>"$file"
    touch -d "$6 10:00" "$file"
}

# Race days: the first Saturday of each month from April to November 2024.
days=(2024-04-06 2024-05-04 2024-06-01 2024-07-06 2024-08-03 2024-09-07 2024-10-05 2024-11-02)

# name, then minutes seconds ticks for courses 1 to 8
while read -r name times; do
    set -- $times
    for course in 1 2 3 4 5 6 7 8; do
        record "$name" "$course" "$1" "$2" "$3" "${days[course - 1]}"
        shift 3
    done
done <<'SEASON'
ASTRID   2 05 7   3 12 0   1 58 13  4 01 2   2 44 9   3 30 0   2 59 4   5 10 11
BJORN    2 07 1   3 12 0   2 01 5   3 58 9   2 40 2   3 33 7   3 02 8   5 08 0
CLAUDINE 2 11 4   3 20 6   1 59 0   4 05 1   2 47 3   3 29 13  3 05 6   5 15 2
DAGMAR   2 03 3   3 15 2   2 04 9   4 10 7   2 51 0   3 41 1   2 57 0   5 20 5
ERIK     2 20 0   3 40 12  2 15 3   4 30 4   3 02 6   3 55 2   3 20 1   5 44 9
FREYA    2 09 8   3 18 3   2 02 2   4 02 0   2 45 5   3 35 4   3 00 12  5 12 7
SEASON
