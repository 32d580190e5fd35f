#!/bin/bash
# Loads the fish completion script the program writes and asks fish's own
# completion (complete -C) what it offers on typed prefixes: the values of
# each option, the options, and only folders for the operand.
set -uo pipefail
fish=$1 program=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$program" --generate=complete-fish >"$dir/rovarank.fish" || { echo "no script"; exit 1; }
cd "$dir" && mkdir season seasons-old && touch seasons.txt
status=0

# expect TYPED 'OFFERED...': fish's completion of TYPED offers OFFERED, sorted.
expect() {
    local offered
    offered=$("$fish" --no-config -c "source rovarank.fish; complete -C '$1'" | cut -f 1 |
        LC_ALL=C sort | paste -sd ' ')
    [ "$offered" = "$2" ] || { echo "'$1' offers '$offered', not '$2'"; status=1; }
}

expect 'rovarank --format=' '--format=csv --format=grid --format=html --format=json --format=text'
expect 'rovarank --format ' 'csv grid html json text'
expect 'rovarank --format=j' '--format=json'
expect 'rovarank --missing=' '--missing=dns --missing=stop'
expect 'rovarank --ties=' '--ties=place --ties=share'
expect 'rovarank --lang=' '--lang=cs --lang=de --lang=en --lang=es --lang=fr --lang=sv'
expect 'rovarank --points=' '--points=design'
expect 'rovarank --best=' "$(printf -- '--best=%s ' 1 2 3 4 5 6 7 8 | sed 's/ $//')"
expect 'rovarank --generate=complete-' \
    '--generate=complete-bash --generate=complete-fish --generate=complete-zsh'
expect 'rovarank --title=' ''
expect 'rovarank --entrants=' '--entrants=rovarank.fish --entrants=season/ --entrants=seasons-old/ --entrants=seasons.txt'
expect 'rovarank --entrants seasons' 'seasons-old/ seasons.txt'
expect 'rovarank --mi' '--missing'
expect 'rovarank --b' '--best --bom'
expect 'rovarank -' '--adjustments --best --bom --categories --category --check --entrants --format --generate --help --lang --missing --points --tiebreak --ties --title --version -V -h'
expect 'rovarank --tiebreak=' '--tiebreak=countback --tiebreak=countback,last --tiebreak=last --tiebreak=last,countback --tiebreak=none'
expect 'rovarank sea' 'season/ seasons-old/'
expect 'rovarank --check s' 'season/ seasons-old/'
expect 'rovarank --form=' ''
exit $status
