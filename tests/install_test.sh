#!/bin/bash
# Installs the build into a fresh prefix and checks what lands there: the
# program, and the manual page as written in doc/ with the version filled in.
set -euo pipefail
cmake=$1 build=$2 program=$3 version=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/$program" ] || { echo "no $prefix/bin/$program"; exit 1; }
page=$prefix/share/man/man1/rovarank.1
[ -f "$page" ] || { echo "no manual page"; exit 1; }
sed "s/@PROJECT_VERSION@/$version/g" "$(dirname "$0")/../doc/rovarank.1.in" >"$prefix/expected.1"
cmp "$page" "$prefix/expected.1"
grep -qx "\.TH ROVARANK 1 [0-9-]* \"rovarank $version\" \"User Commands\"" "$page" ||
    { echo "the header line does not name version $version: $(grep '^\.TH' "$page")"; exit 1; }
