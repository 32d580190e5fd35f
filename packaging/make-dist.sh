#!/bin/bash
# Writes the release into dist/: the Debian package, the statically linked
# Linux tarball, the Windows zip, the web page as one file and SHA256SUMS
# over the four.
#
# Each artifact is built from scratch in its own Release tree under
# build-dist/ (or DIST_BUILD), without tests, so nothing of a developer's
# build is reused.  The bytes depend only on the commit: every time stamp is
# SOURCE_DATE_EPOCH (the last commit's date, or a fixed date outside git),
# archive members are sorted with fixed owners and modes, gzip stores no
# name or time, and -ffile-prefix-map keeps the build folder out of the
# programs.  The Linux packages carry the users' README, doc/README.user.md,
# the manual page and the web page; the Debian package adds a desktop entry
# that opens the page, its icon and its AppStream entry.  The zip carries
# the Windows users' README, doc/README.windows.txt, and the manual page
# rendered as text for Windows.  The .deb installs the shells' completion
# scripts where bash, zsh and fish look for them; the tarball has them in
# complete/.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd -P)
work=${DIST_BUILD:-$src/build-dist}
out=${DIST_DIR:-$src/dist}
jobs=${JOBS:-$(nproc)}

umask 022
export LC_ALL=C TZ=UTC
unset CXXFLAGS CPPFLAGS LDFLAGS

# 2024-01-01 00:00 UTC, for a source tree that is not a git checkout.
FALLBACK_EPOCH=1704067200
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$src" ]; then
        SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct)
    else
        SOURCE_DATE_EPOCH=$FALLBACK_EPOCH
    fi
fi
export SOURCE_DATE_EPOCH

version=$(sed -n 's/^project(rovarank VERSION \([0-9]*\.[0-9]*\.[0-9]*\)[ )].*/\1/p' \
    "$src/CMakeLists.txt")
[ -n "$version" ] || { echo "make-dist: no X.Y.Z version in project() of CMakeLists.txt" >&2; exit 1; }
maintainer=$(sed -n 's/^Maintainer: //p' "$src/debian/control")
prefix_map="-ffile-prefix-map=$src/= -ffile-prefix-map=$work/="

fail() {
    echo "make-dist: $*" >&2
    exit 1
}

# configure_build DIR [CMAKE ARGUMENTS...]: a fresh Release build of the
# program alone in DIR.
configure_build() {
    local dir=$1
    shift
    rm -rf "$dir"
    cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DROVARANK_TESTS=OFF "$@" >/dev/null
    cmake --build "$dir" -j "$jobs" >/dev/null
}

# settle DIR: directories and files get fixed modes (programs keep their
# execute bit) and every entry the date of the source.
settle() {
    find "$1" -type d -exec chmod 0755 {} +
    find "$1" -type f -perm /0111 -exec chmod 0755 {} +
    find "$1" -type f ! -perm /0111 -exec chmod 0644 {} +
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

check_sources() {
    grep -qx "## $version" "$src/CHANGELOG.md" ||
        fail "CHANGELOG.md has no section for version $version"
    # debian/copyright's stand-alone License paragraph carries LICENSE's
    # terms, indented, with a dot for each blank line.
    awk '/^License: Expat$/ { text = ""; inside = 1; next }
         /^ / { if (inside) text = text substr($0, 2) "\n"; next }
         { inside = 0 }
         END { printf "%s", text }' "$src/debian/copyright" | sed 's/^\.$//' |
        cmp -s - <(sed -n '/^Permission/,$p' "$src/LICENSE") ||
        fail "the license text of debian/copyright differs from LICENSE"
}

# The Debian changelog holds the one entry of this packaging, dated with the source.
write_debian_changelog() {
    cat >"$1" <<EOF
rovarank ($version-1) unstable; urgency=medium

  * Package rovarank $version; its changes are in changelog.gz.

 -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")
EOF
}

# Debian's hardening flags for the two Linux builds.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
linux_cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $prefix_map"
linux_ldflags=$(dpkg-buildflags --get LDFLAGS)

# install_page_entry ROOT: the page in ROOT/usr/share/rovarank, the desktop
# entry that opens it, the icon in the hicolor theme and the AppStream entry.
install_page_entry() {
    local root=$1 share=$1/usr/share id=org.example.rovarank
    install -D -m 644 "$out/rovarank-$version.html" "$share/rovarank/rovarank.html"
    install -D -m 644 "$src/packaging/$id.desktop" "$share/applications/$id.desktop"
    install -D -m 644 "$src/packaging/rovarank.svg" "$share/icons/hicolor/scalable/apps/rovarank.svg"
    local size
    for size in 48 256; do
        install -D -m 644 "$src/packaging/rovarank-$size.png" \
            "$share/icons/hicolor/${size}x$size/apps/rovarank.png"
    done
    mkdir -p "$share/metainfo"
    sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u -d "@$SOURCE_DATE_EPOCH" +%F)/" \
        "$src/packaging/$id.metainfo.xml.in" >"$share/metainfo/$id.metainfo.xml"
}

build_deb() {
    echo "== Debian package"
    CXXFLAGS=$linux_cxxflags LDFLAGS=$linux_ldflags configure_build "$work/deb"

    # dpkg's own tools find the library dependencies and write the control
    # file; they expect a source tree's debian/ with the package under it.
    local pkg=$work/deb-package
    local root=$pkg/debian/rovarank docs=$pkg/debian/rovarank/usr/share/doc/rovarank
    rm -rf "$pkg"
    mkdir -p "$pkg/debian"
    cp "$src/debian/control" "$pkg/debian/"
    write_debian_changelog "$pkg/debian/changelog"
    cmake --install "$work/deb" --prefix "$root/usr" --strip >/dev/null
    strip --remove-section=.comment --remove-section=.note "$root/usr/bin/rovarank"
    gzip -9n "$root/usr/share/man/man1/rovarank.1"
    mkdir -p "$docs" "$root/DEBIAN" "$root/usr/share/lintian/overrides"
    cp "$src/debian/rovarank.lintian-overrides" "$root/usr/share/lintian/overrides/rovarank"
    cp "$src/debian/copyright" "$docs/"
    cp "$src/doc/README.user.md" "$docs/README.md"
    install_page_entry "$root"
    gzip -9nc "$src/CHANGELOG.md" >"$docs/changelog.gz"
    gzip -9nc "$pkg/debian/changelog" >"$docs/changelog.Debian.gz"
    (cd "$pkg" && dpkg-shlibdeps -edebian/rovarank/usr/bin/rovarank &&
        dpkg-gencontrol -Pdebian/rovarank)
    (cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
    settle "$root"
    dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$root" \
        "$out/rovarank_${version}-1_amd64.deb" >/dev/null
}

build_tarball() {
    echo "== Linux tarball"
    local top=rovarank-$version-linux-x86_64
    CXXFLAGS=$linux_cxxflags LDFLAGS="$linux_ldflags -static" configure_build "$work/static"

    local root=$work/tar-root
    rm -rf "$root" "$work/static-install"
    mkdir -p "$root/$top"
    cmake --install "$work/static" --prefix "$work/static-install" --strip >/dev/null
    cp "$work/static-install/bin/rovarank" "$work/static-install/share/man/man1/rovarank.1" \
        "$src/LICENSE" "$root/$top/"
    cp "$src/doc/README.user.md" "$root/$top/README.md"
    mkdir "$root/$top/complete"
    cp "$work/static-install/share/bash-completion/completions/rovarank" \
        "$root/$top/complete/rovarank.bash"
    cp "$work/static-install/share/zsh/vendor-completions/_rovarank" \
        "$work/static-install/share/fish/vendor_completions.d/rovarank.fish" "$root/$top/complete/"
    cp "$out/rovarank-$version.html" "$root/$top/rovarank.html"
    settle "$root"
    tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
        --mtime="@$SOURCE_DATE_EPOCH" -C "$root" -cf - "$top" | gzip -9n >"$out/$top.tar.gz"
}

# to_crlf FILE: FILE with CR LF line ends, on standard output.
to_crlf() {
    sed 's/$/\r/' "$1"
}

# The page and its module depend on no path or date; every package carries it.
build_web() {
    echo "== web page"
    local dir=$work/web
    rm -rf "$dir"
    CXXFLAGS=$prefix_map cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=MinSizeRel -DROVARANK_TESTS=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$src/cmake/wasm32-wasi.cmake" >/dev/null
    cmake --build "$dir" -j "$jobs" --target rovarank_site >/dev/null
    cp "$dir/rovarank.html" "$out/rovarank-$version.html"
}

build_zip() {
    echo "== Windows zip"
    local name=rovarank-$version-windows-x86_64
    CXXFLAGS=$prefix_map LDFLAGS=-Wl,--no-insert-timestamp configure_build "$work/windows" \
        -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake"

    local root=$work/zip-root
    rm -rf "$root" "$work/windows-install"
    mkdir -p "$root"
    cmake --install "$work/windows" --prefix "$work/windows-install" --strip >/dev/null
    cp "$work/windows-install/bin/rovarank.exe" "$root/"
    # The manual page's Windows text: cmd and PowerShell, the zone Windows is set to.
    "$src/packaging/manual-text.sh" "$work/windows-install/share/man/man1/rovarank.1" \
        >"$work/rovarank.txt"
    to_crlf "$work/rovarank.txt" >"$root/rovarank.txt"
    to_crlf "$src/doc/README.windows.txt" >"$root/README.txt"
    to_crlf "$src/LICENSE" >"$root/LICENSE.txt"
    cp "$out/rovarank-$version.html" "$root/rovarank.html"
    settle "$root"
    # zip stores local times: TZ is UTC here, so the members carry the source's date.
    rm -f "$out/$name.zip"
    (cd "$root" && find . -type f -printf '%P\n' | sort | zip -X -D -9 -q "$out/$name.zip" -@)
}

check_sources
rm -rf "$out"
mkdir -p "$out" "$work"
build_web
build_deb
build_tarball
build_zip
(cd "$out" && sha256sum -- *.deb *.tar.gz *.zip *.html >SHA256SUMS)
echo "== $out (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
(cd "$out" && ls -l -- * && cat SHA256SUMS)
