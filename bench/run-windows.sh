#!/bin/bash
# Builds rovarank.exe (Release, MinGW-w64) with the Win32 I/O floor, and the
# POSIX benchmark tools, writes a season in each letter-case mix and times
# rovarank.exe against the floor under Wine, in the Windows build's own
# prefix, with the report going to a file and to the null device (a
# character device, as NUL is): medians, the median of the per-pair ratios
# and the peak resident memory of rovarank.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build-bench}
windows_build=${BENCH_WINDOWS_BUILD:-build-bench-windows}
pairs=${BENCH_PAIRS:-7}
entrants=${BENCH_ENTRANTS:-512}
mixes=${BENCH_MIXES:-upper lower mixed}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DROVARANK_BENCH=ON -DROVARANK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
cmake -S . -B "$windows_build" --no-warn-unused-cli \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DROVARANK_BENCH=ON -DROVARANK_TESTS=OFF >/dev/null
cmake --build "$windows_build" -j "$(nproc)" >/dev/null
bin=$(cd "$build" && pwd)
windows=$(cd "$windows_build" && pwd)
[ -x "$windows/wine-run" ] || { echo "run-windows.sh: no Wine found for the Windows build" >&2; exit 1; }
seasons=$bin/bench-seasons-windows
rm -rf "$seasons"
mkdir -p "$seasons"
trap 'rm -rf "$seasons"' EXIT

# The programs run under Wine itself, in the prefix wine-run readies and
# whose session it starts (it outlives each program by seconds, so the runs
# share it); wine-run's own checks stay out of the times.
export TZ=UTC WINEDEBUG=-all WINEPREFIX=$windows/wine-prefix
"$windows/wine-run" winepath -w / >/dev/null
wine=$(sed -n 's/^WINE_PROGRAM:FILEPATH=//p' "$windows/CMakeCache.txt")

echo "nproc $(nproc); $entrants entrants; medians of $pairs interleaved pairs after a warm-up; times in ms"
printf '%-6s %-6s %10s %10s %6s %9s\n' mix report "rova.exe" floor ratio "peak MiB"
for mix in $mixes; do
    "$bin/bench/make_season" "$seasons/$mix" "$entrants" "$mix"
    for report in file NUL; do
        output=/dev/null
        [ "$report" = file ] && output=$seasons/report.txt
        result=$("$bin/bench/bench_timer" --emulator="$wine" --output="$output" "$pairs" \
            "$seasons/$mix" "$windows/rovarank.exe" "$windows/bench/io_floor_win32.exe")
        echo "$mix $report $result" | awk '{ printf "%-6s %-6s %10.1f %10.1f %6.2f %9.2f\n",
            $1, $2, $3, $4, $5, $6 / 1024 }'
    done
    rm -rf "$seasons/$mix"
done
