#!/bin/bash
# Sources the bash completion script the program writes and runs its
# completion function on typed prefixes, with COMP_WORDS split as bash
# splits a line (an = is a word of its own) and as one word each: the
# values of each option (named in full or abbreviated as the program reads
# it), the options, and only folders for the operand.
set -uo pipefail
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$program" --generate=complete-bash >"$dir/rovarank.bash" || { echo "no script"; exit 1; }
cd "$dir" && mkdir season seasons-old 'with blank' && touch seasons.txt
# shellcheck source=/dev/null
source "$dir/rovarank.bash"
status=0

[[ $(complete -p rovarank) == 'complete -F _rovarank rovarank' ]] ||
    { echo "rovarank's completion: $(complete -p rovarank 2>&1)"; status=1; }

# expect 'WORD...' 'OFFERED...': the completion of the line of WORDs (its
# last one being typed) offers OFFERED, sorted as a listing shows them.
expect() {
    local -a words
    read -r -a words <<<"$1"
    [[ $1 == *' ' ]] && words+=('')
    COMP_WORDS=(rovarank "${words[@]}")
    COMP_CWORD=${#words[@]}
    COMP_LINE="rovarank $1" COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _rovarank
    local offered
    offered=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort |
        paste -sd ' ')
    if [[ $offered != "$2" ]]; then
        echo "'rovarank $1' offers '$offered', not '$2'"
        status=1
    fi
}

expect '--format =' 'csv grid html json text'
expect '--format = c' 'csv'
expect '--format=' '--format=csv --format=grid --format=html --format=json --format=text'
expect '--format=j' '--format=json'
expect '--format ' 'csv grid html json text'
expect '--format g' 'grid'
expect '--missing =' 'dns stop'
expect '--lang=' '--lang=cs --lang=de --lang=en --lang=es --lang=fr --lang=sv'
expect '--ties = s' 'share'
expect '--points =' 'design'
expect '--best =' '1 2 3 4 5 6 7 8'
expect '--generate = complete-' 'complete-bash complete-fish complete-zsh'
expect '--form = c' 'csv'
expect '--gen=complete-z' '--gen=complete-zsh'
expect '--tie = ' ''
expect '--tieb = ' 'countback countback,last last last,countback none'
expect '--tiebreak=l' '--tiebreak=last --tiebreak=last,countback'
expect '--b =' ''
expect '--title =' ''
expect '--entrants =' 'rovarank.bash season seasons-old seasons.txt with blank'
expect '--entrants = seasons.' 'seasons.txt'
expect '--entrants sea' 'season seasons-old seasons.txt'
expect '--entr=seasons' '--entr=seasons-old --entr=seasons.txt'
expect '--entrants = seasons.txt sea' 'season seasons-old'
expect '--title ' ''
expect '--mi' '--missing='
expect '--ch' '--check'
expect '--categories = o' 'overall own'
expect '--b' '--best= --bom'
expect '-' '--adjustments= --best= --bom --categories= --category= --check --entrants= --format= --generate= --help --lang= --missing= --points= --tiebreak= --ties= --title= --version -V -h'
expect 'sea' 'season seasons-old'
expect 'w' 'with blank'
expect '--check ' 'season seasons-old with blank'
expect '--format = csv sea' 'season seasons-old'
expect '-- -' ''
expect '-- s' 'season seasons-old'
exit $status
