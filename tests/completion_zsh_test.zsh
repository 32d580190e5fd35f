#!/usr/bin/env zsh
# Installs the zsh completion script the program writes where compinit
# finds it, types prefixes into an interactive zsh on a pseudo-terminal
# (zpty) and reads what its completion does: the line it completes to, or
# the matches it lists, each shown between <<NO>> or <<DI>> and <END> by
# the list-colors style.
emulate -L zsh
setopt err_return no_unset extended_glob
zmodload zsh/zpty
program=$1
dir=$(mktemp -d)
trap 'rm -rf $dir' EXIT
mkdir $dir/functions $dir/work
$program --generate=complete-zsh >$dir/functions/_rovarank
cd $dir/work && mkdir season seasons-old && touch seasons.txt
failed=0

# cleaned TEXT: TEXT without the terminal's control sequences and the
# characters that a backspace takes back.
cleaned() {
    local text=${1//$'\e'\[[0-9;?]#[A-Za-z]/}
    print -rn -- ${text//?$'\b'/}
}

# drained PATTERN: what the shell writes, cleaned, once it holds PATTERN and
# the shell has been quiet for a while after (at most ten seconds).
drained() {
    local screen= piece quiet=0
    for i in {1..200}; do
        if zpty -r -t rovarank piece; then
            screen+=$piece quiet=0
        else
            [[ $(cleaned "$screen") == ${~1} ]] && (( ++quiet > 6 )) && break
            sleep 0.05
        fi
    done
    cleaned "$screen"
}

# shown KEYS PATTERN: the screen after KEYS, typed into a fresh interactive
# zsh with the completion ready, once it holds PATTERN.
shown() {
    zpty rovarank zsh -f -i
    zpty -w rovarank "PS1='> '; fpath=($dir/functions \$fpath); autoload -Uz compinit;" \
        "compinit -u -d $dir/zcompdump; zmodload zsh/complist; LISTMAX=1000;" \
        "zstyle ':completion:*:default' list-colors 'no=<NO>' 'di=<DI>' 'fi=<FI>'" \
        "'lc=<' 'rc=>' 'ec=<END>'; print READY"
    drained "*"$'\n'"READY*> *" >/dev/null
    zpty -w -n rovarank $1
    drained $2
    zpty -d rovarank
}

# expect_line TYPED LINE: typing TYPED and a tab leaves the line ending in LINE.
expect_line() {
    local screen=$(shown "$1"$'\t' "*${(b)2}*")
    [[ $screen == *"$2" ]] || { print -r "'$1' + tab: '$screen', not '$2'"; failed=1; }
}

# expect_matches TYPED MATCH...: TYPED and two tabs list exactly these
# matches (the first word of each, without its description).
expect_matches() {
    local typed=$1; shift
    local screen=$(shown "$typed"$'\t\t' '*<END>*')
    local -a found=(${(f)"$(print -r -- $screen | grep -o '<<[A-Z][A-Z]>>[^< ][^< ]*' |
        sed 's/^<<..>>//' | LC_ALL=C sort)"})
    [[ ${(j: :)found} == ${(j: :)@} ]] ||
        { print -r "'$typed' + tabs: '${(j: :)found}', not '${(j: :)@}'"; failed=1; }
}

expect_matches 'rovarank --format=' csv grid html json text
expect_line 'rovarank --format=j' 'rovarank --format=json '
expect_matches 'rovarank --format ' csv grid html json text
expect_line 'rovarank --mi' 'rovarank --missing='
expect_matches 'rovarank --missing=' dns stop
expect_matches 'rovarank --lang=' cs de en es fr sv
expect_matches 'rovarank --ties=' place share
expect_matches 'rovarank --tiebreak=' countback countback,last last last,countback none
expect_line 'rovarank --points=' 'rovarank --points=design '
expect_matches 'rovarank --best=' 1 2 3 4 5 6 7 8
expect_matches 'rovarank --generate=' complete-bash complete-fish complete-zsh
expect_matches 'rovarank --b' --best --bom
expect_matches 'rovarank --entrants=' season seasons-old seasons.txt
expect_line 'rovarank --entrants=seasons.' 'rovarank --entrants=seasons.txt '
expect_matches 'rovarank sea' season seasons-old
expect_line 'rovarank seasons-' 'rovarank seasons-old/'
exit $failed
