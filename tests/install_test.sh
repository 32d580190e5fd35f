#!/bin/bash
# Installs the build into a fresh prefix and checks what lands there: the
# program, the manual page as written in doc/ with the version filled in,
# and on Linux each shell's completion script, as the program writes it,
# where that shell looks for it.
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
if [ "$program" = rovarank ]; then
    for script in complete-bash:bash-completion/completions/rovarank \
        complete-zsh:zsh/vendor-completions/_rovarank \
        complete-fish:fish/vendor_completions.d/rovarank.fish; do
        file=$prefix/share/${script#*:}
        [ -f "$file" ] || { echo "no $file"; exit 1; }
        "$prefix/bin/rovarank" --generate="${script%%:*}" | cmp - "$file"
    done
fi
