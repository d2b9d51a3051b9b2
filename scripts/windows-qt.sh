#!/usr/bin/env bash
# Makes a Qt for 64-bit Windows (MinGW-w64) from Debian's own qtbase source,
# once, in a cache folder outside the tree, and prints that folder. Debian
# ships no Qt for Windows; it ships the source of the Qt the project builds
# against, the cross compilers and Qt's host tools of the same version.
#
#   NUMBROOK_QT_WIN_PREFIX  where the Qt goes
#                           (default ~/.cache/numbrook/qt6-mingw-<version>)
#
# The folder is used as it is while its stamp file says it is complete; a
# build that failed or was cut short is started again from the source.
# Everything this prints goes to standard error except the folder's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

say() { echo "windows-qt: $*" >&2; }
die() {
    say "error: $*"
    exit 1
}

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi

# The host Qt decides the version: the cross-built Qt must match its tools.
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
[[ -n $host_version ]] || die "qt6-base-dev is not installed (scripts/setup-deps.sh installs it)"
qt_version=${host_version%%+*}
qt_version=${qt_version#*:}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/numbrook
prefix=${NUMBROOK_QT_WIN_PREFIX:-$cache/qt6-mingw-$qt_version}
stamp=$prefix/.numbrook-complete
# Changing how Qt is configured below must change this, so an older cache is
# rebuilt rather than reused.
recipe=3

mkdir -p "$cache"
# One build at a time: a second caller waits for the first and then finds
# the cache complete.
exec 9>"$cache/.qt6-mingw.lock"
flock 9

if [[ -f $stamp && $(cat "$stamp") == "$qt_version recipe $recipe" ]]; then
    echo "$prefix"
    exit 0
fi

# Debian's apt sources name only binary packages; apt-get source needs a
# deb-src entry. It is made from the machine's own entries (same addresses,
# suites and components), so no address is written into the project.
add_source_entries() {
    local list=/etc/apt/sources.list.d/numbrook-deb-src.sources
    if apt-get source --print-uris "qt6-base=$host_version" >/dev/null 2>&1; then
        return
    fi
    say "adding deb-src entries made from the machine's apt sources"
    local tmp
    tmp=$(mktemp)
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f && $f != "$list" ]] || continue
        # deb822 stanzas: keep the Debian ones, turn them into deb-src.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /Types:[^\n]*deb/ && /URIs:[^\n]*debian/ {
                 gsub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
    done
    if [[ -f /etc/apt/sources.list ]]; then
        # One-line format: "deb [opts] URI suite components".
        awk '$1 == "deb" && /debian/ {
                 $1 = "";
                 sub(/^ +/, "");
                 opts = "";
                 if ($1 ~ /^\[/) { while ($1 !~ /\]$/) { opts = opts $1 " "; $1 = ""; sub(/^ +/, "") }
                                   opts = opts $1; $1 = ""; sub(/^ +/, "") }
                 print "deb-src " opts " " $0 }' /etc/apt/sources.list >"$tmp.list" || true
    fi
    if [[ ! -s $tmp && ! -s $tmp.list ]]; then
        rm -f "$tmp" "$tmp.list"
        die "found no Debian entry in the apt sources to make a deb-src entry from"
    fi
    [[ -s $tmp ]] && "${sudo[@]}" install -m 644 "$tmp" "$list"
    [[ -s $tmp.list ]] && "${sudo[@]}" install -m 644 "$tmp.list" "${list%.sources}.list"
    rm -f "$tmp" "$tmp.list"
    "${sudo[@]}" apt-get update -qq
}

work=$cache/qtbase-work
rm -rf "$work" "$prefix"
mkdir -p "$work"

add_source_entries
say "fetching the source of qt6-base $host_version"
(cd "$work" && apt-get source -qq "qt6-base=$host_version" >&2) ||
    die "apt-get source qt6-base=$host_version failed"
src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' | head -n 1)
[[ -n $src && -f $src/CMakeLists.txt ]] || die "the qtbase source was not unpacked in $work"

say "configuring Qt $qt_version for MinGW-w64 (about 20 minutes on two cores)"
host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)/cmake
# Only what the programs use. Debian's source leaves out wintab.h (tablet
# events), and with OpenGL off Qt 6.4's Windows plugin would still compile its
# dynamic-GL path. Without ICU, Qt has no named non-Unicode codecs: the
# programs convert through Windows' own ANSI code page instead.
cmake -S "$src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
    -DQt6HostInfo_DIR="$host_cmake/Qt6HostInfo" \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_xml=OFF -DFEATURE_icu=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF \
    >"$work/configure.log" 2>&1 || {
    tail -n 40 "$work/configure.log" >&2
    die "configuring Qt failed (log: $work/configure.log)"
}
say "building Qt"
cmake --build "$work/build" --parallel "$(nproc)" >"$work/build.log" 2>&1 || {
    tail -n 40 "$work/build.log" >&2
    die "building Qt failed (log: $work/build.log)"
}
cmake --install "$work/build" >"$work/install.log" 2>&1 || {
    tail -n 20 "$work/install.log" >&2
    die "installing Qt into $prefix failed (log: $work/install.log)"
}
echo "$qt_version recipe $recipe" >"$stamp"
rm -rf "$work"
say "Qt for Windows is in $prefix"
echo "$prefix"
