#!/bin/bash
# Installs the build into a fresh prefix and checks what lands there.
set -euo pipefail
cmake=$1 build=$2 program=${3:-rovarank}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/$program" ] || { echo "no $prefix/bin/$program"; exit 1; }
[ -f "$prefix/share/man/man1/rovarank.1" ] || { echo "no manual page"; exit 1; }
cmp "$prefix/share/man/man1/rovarank.1" "$(dirname "$0")/../doc/rovarank.1"
