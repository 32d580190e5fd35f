#!/bin/bash
# The release workflow's tag rule: scripts/check-release-tag.sh accepts the
# tag v<version> of project() in CMakeLists.txt and rejects every other tag
# with a message and status 1, a missing version likewise, and a wrong
# command line with status 2; the workflow runs it on the tag it was
# started for.
set -euo pipefail
source_dir=$1 version=$2
check=$source_dir/scripts/check-release-tag.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
status=0

# tree VERSION_LINE: a source tree in $dir/VERSION_LINE's hash holding only
# a CMakeLists.txt with that project() line.
tree() {
    local at
    at=$dir/$(printf '%s' "$1" | md5sum | cut -c1-8)
    mkdir -p "$at"
    printf 'cmake_minimum_required(VERSION 3.20)\n%s\n' "$1" >"$at/CMakeLists.txt"
    echo "$at"
}

# expect STATUS MESSAGE TAG TREE: the script's exit status, and the start of
# what it says on standard error ("" for nothing).
expect() {
    local want=$1 message=$2 got=0
    shift 2
    "$check" "$@" >"$dir/out" 2>"$dir/err" || got=$?
    if [ "$got" != "$want" ]; then
        echo "check-release-tag.sh $*: status $got, not $want"
        status=1
    fi
    if [ -z "$message" ] && [ -s "$dir/err" ]; then
        echo "check-release-tag.sh $*: said $(cat "$dir/err")"
        status=1
    elif [ -n "$message" ] && [ "$(head -c ${#message} "$dir/err")" != "$message" ]; then
        echo "check-release-tag.sh $*: said '$(cat "$dir/err")', not '$message...'"
        status=1
    fi
}

plain=$(tree 'project(rovarank VERSION 1.1.0 LANGUAGES CXX)')
long=$(tree 'project(rovarank VERSION 12.0.10)')
none=$(tree 'project(rovarank LANGUAGES CXX)')
short=$(tree 'project(rovarank VERSION 1.1)')
other=$(tree 'project(otherprogram VERSION 1.1.0)')
wrong="check-release-tag: the tag"
expect 0 "" v1.1.0 "$plain"
expect 0 "" v12.0.10 "$long"
expect 1 "$wrong 'v1.1.1' is not v1.1.0" v1.1.1 "$plain"
expect 1 "$wrong '1.1.0' is not v1.1.0" 1.1.0 "$plain"
expect 1 "$wrong 'v1.1' is not v1.1.0" v1.1 "$plain"
expect 1 "$wrong 'v1.1.0-rc1' is not v1.1.0" v1.1.0-rc1 "$plain"
expect 1 "$wrong 'v1.1.00' is not v1.1.0" v1.1.00 "$plain"
expect 1 "$wrong 'V1.1.0' is not v1.1.0" V1.1.0 "$plain"
expect 1 "$wrong 'v2.0.10' is not v12.0.10" v2.0.10 "$long"
expect 1 "$wrong '' is not v1.1.0" "" "$plain"
expect 1 "check-release-tag: no X.Y.Z version in project()" v1.1.0 "$none"
expect 1 "check-release-tag: no X.Y.Z version in project()" v1.1.0 "$other"
expect 1 "check-release-tag: no X.Y.Z version in project()" v1.1 "$short"
expect 2 "usage: check-release-tag.sh"
expect 2 "usage: check-release-tag.sh" v1.1.0 "$plain" extra

# This tree, without a SOURCE_DIR: its own version, and only that.
expect 0 "" "v$version"
expect 1 "$wrong 'v$version.1' is not v$version" "v$version.1"

# The workflow checks the tag it runs for before anything else is built.
workflow=$source_dir/.github/workflows/release.yml
grep -qF 'run: scripts/check-release-tag.sh "$GITHUB_REF_NAME"' "$workflow" ||
    { echo "$workflow does not check its tag with scripts/check-release-tag.sh"; status=1; }
grep -qF 'needs: tag' "$workflow" || { echo "$workflow builds without the tag's check"; status=1; }
exit $status
