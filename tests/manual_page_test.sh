#!/bin/bash
# Renders the manual page as the packages do, for Linux and (with the
# windows register, through packaging/manual-text.sh) as the Windows zip's
# text manual, and checks that each
# speaks of its own system: the Windows text names no TZ, tzset(3) or Unix
# shell, and gives the Windows ways of asking for help and naming folders.
set -euo pipefail
groff=$1 page=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$groff" -t -man -Tascii -P-c "$page" | col -bx >"$dir/linux.txt"
"$(dirname "$0")/../packaging/manual-text.sh" "$page" >"$dir/windows.txt"
status=0
# has TEXT FILE DESCRIPTION / lacks TEXT FILE DESCRIPTION
has() { grep -qF -- "$1" "$dir/$2" || { echo "the $2 manual lacks $3: $1"; status=1; }; }
lacks() {
    ! grep -nF -- "$1" "$dir/$2" || { echo "the $2 manual holds $3: $1"; status=1; }
}
for system in linux.txt windows.txt; do
    has 'rovarank [--format=FORMAT] [FOLDER]' "$system" "the synopsis"
    has 'EXIT STATUS' "$system" "the exit statuses"
    has '--generate=KIND' "$system" "the completion scripts"
    has '--bom' "$system" "the byte-order mark"
done
has '/usr/share/zsh/vendor-completions/_rovarank' linux.txt "where the .deb puts zsh's script"
lacks '/usr/share/' windows.txt "a Debian path"
has 'TZ' linux.txt "the zone variable"
has 'tzset(3)' linux.txt "the C library's zone rules"
has '$ cd ~/races/2024 && rovarank' linux.txt "the shell example"
lacks 'C:\' linux.txt "a Windows path"
lacks 'TZ' windows.txt "the Unix zone variable"
lacks 'tzset' windows.txt "the C library's zone rules"
lacks '$ ' windows.txt "a Unix shell prompt"
lacks '~/' windows.txt "a Unix home folder"
has '-h, --help, /?' windows.txt "the Windows help option"
has 'zone Windows is set to' windows.txt "the zone it takes"
has 'C:\Races\2024> rovarank' windows.txt "a cmd.exe example"
has 'PS C:\' windows.txt "a PowerShell example"
# The manual's example season file is the one in examples/, line by line.
while IFS= read -r line; do
    for system in linux.txt windows.txt; do has "$line" "$system" "the example season file"; done
done <"$(dirname "$0")/../examples/rovarank.ini"
exit $status
