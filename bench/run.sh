#!/bin/bash
# Builds rovarank (Release) with the benchmark tools, writes 512- and
# 64-entrant seasons in each letter-case mix and times rovarank against
# the I/O floor on them: medians, the median of the per-pair ratios, the
# 512/64 cost growth of rovarank and its peak resident memory.  Then, on the
# 512-entrant seasons, rovarank --format=json, the results page
# (--format=html) and the run with rules
# (--missing=dns --best=6 --format=json) and the categories of a 512-line
# entrant list ranked on their own (--categories=own --format=json) and
# 512 correction lines with both tie-breaks (--tiebreak=countback,last
# --format=json) beside the text report, and with BENCH_BASELINE naming
# another build of rovarank, the text report head to head with that build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build-bench}
pairs=${BENCH_PAIRS:-41}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DROVARANK_BENCH=ON -DROVARANK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
bin=$(cd "$build" && pwd)
seasons=$bin/bench-seasons
rm -rf "$seasons"
mkdir -p "$seasons"

export TZ=UTC
echo "nproc $(nproc); medians of $pairs interleaved pairs after a warm-up; times in ms"
printf '%-6s %9s %9s %6s %8s %8s %6s %6s %12s %8s\n' mix "rova 512" "floor 512" ratio \
    "rova 64" "floor 64" ratio 512/64 "floor 512/64" "peak MiB"
for mix in upper lower mixed; do
    for entrants in 64 512; do
        "$bin/bench/make_season" "$seasons/$mix-$entrants" "$entrants" "$mix"
    done
    small=$("$bin/bench/bench_timer" "$pairs" "$seasons/$mix-64" "$bin/rovarank" "$bin/bench/io_floor")
    large=$("$bin/bench/bench_timer" "$pairs" "$seasons/$mix-512" "$bin/rovarank" "$bin/bench/io_floor")
    echo "$mix $large $small" | awk '{ printf "%-6s %9.2f %9.2f %6.2f %8.2f %8.2f %6.2f %6.2f %12.2f %8.2f\n",
        $1, $2, $3, $4, $7, $8, $9, $2 / $7, $3 / $8, $5 / 1024 }'
done

# head_to_head TITLE FIRST SECOND COMMAND BASELINE: COMMAND against BASELINE
# on each 512-entrant season, their columns named FIRST and SECOND.
head_to_head() {
    echo
    echo "512 entrants: $1; ms, median ratio"
    for mix in upper lower mixed; do
        "$bin/bench/bench_timer" "$pairs" "$seasons/$mix-512" "$4" "$5" |
            awk -v mix="$mix" -v first="$2" -v second="$3" \
                '{ printf "%-6s %s %8.2f %s %8.2f ratio %5.2f\n", mix, first, $1, second, $2, $3 }'
    done
}

head_to_head "--format=json beside the text report" json text "$bin/rovarank --format=json" \
    "$bin/rovarank"
head_to_head "--format=html beside the text report" html text "$bin/rovarank --format=html" \
    "$bin/rovarank"
head_to_head "--missing=dns --best=6 --format=json beside the text report" rules text \
    "$bin/rovarank --missing=dns --best=6 --format=json" "$bin/rovarank"
# The list lies outside the seasons, so that the text report beside it is
# the run without one: each entrant in one of 8 categories, with a name, a
# club and a number.
list=$seasons/entrants-512.csv
{
    echo "file,name,club,number,category"
    for i in $(seq 1 512); do
        printf 'RACER%03d,Racer %d,Club %d,%d,C%d\n' "$i" "$i" $((i % 13)) "$i" $((i % 8 + 1))
    done
} >"$list"
head_to_head "a 512-line list in 8 categories, --categories=own --format=json beside the text report" \
    own text "$bin/rovarank --entrants=$list --categories=own --format=json" "$bin/rovarank"
# 512 correction lines beside the seasons, as the list is: a void course,
# time lines, disqualifications and points lines, with both tie-breaks.
corrections=$seasons/adjustments-512.csv
"$bin/bench/make_season" "$seasons/corrections-scratch" 512 upper "$corrections"
rm -rf "$seasons/corrections-scratch"
head_to_head "512 correction lines, --tiebreak=countback,last --format=json beside the text report" \
    tiebreak text "$bin/rovarank --adjustments=$corrections --tiebreak=countback,last --format=json" \
    "$bin/rovarank"
if [ -n "${BENCH_BASELINE:-}" ]; then
    head_to_head "the text report head to head with $BENCH_BASELINE" this baseline \
        "$bin/rovarank" "$BENCH_BASELINE"
fi
