#!/bin/bash
# Checks that a release tag names the version of project() in
# CMakeLists.txt: the tag of version 1.1.0 is v1.1.0, and nothing else.
# The release workflow runs it first, so a tag that names another version
# makes no release.
#
# Usage: check-release-tag.sh TAG [SOURCE_DIR]
# Exits with 0 when TAG names the version, 1 when not (saying why on
# standard error), 2 for usage.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: check-release-tag.sh TAG [SOURCE_DIR]" >&2
    exit 2
fi
tag=$1
src=${2:-$(dirname "$0")/..}
version=$(sed -n 's/^project(rovarank VERSION \([0-9]*\.[0-9]*\.[0-9]*\)[ )].*/\1/p' \
    "$src/CMakeLists.txt")
if [ -z "$version" ]; then
    echo "check-release-tag: no X.Y.Z version in project() of $src/CMakeLists.txt" >&2
    exit 1
fi
if [ "$tag" != "v$version" ]; then
    echo "check-release-tag: the tag '$tag' is not v$version, the version of CMakeLists.txt" >&2
    exit 1
fi
echo "the tag $tag names version $version of CMakeLists.txt"
