#!/usr/bin/env bash
# Tests the Windows release under Wine: cross-builds it with its test programs
# (scripts/build-windows.sh into build-win/), checks the archive's list of
# files and that every DLL they import is in it or in Windows, runs the test
# suites under Wine (ctest, with Wine as the cross-compiling emulator), checks
# that numbrook-cli.exe writes the same bytes as the Linux numbrook-cli for a
# table of settings, and starts Numbrook.exe and Tallisk.exe on Xvfb and takes
# a screenshot of each (build-win/screenshots/; --screenshots also copies them
# to docs/ for the README).
#
#   BUILD_WIN_DIR  the Windows build (default build-win/)
#   BUILD_DIR      the Linux build whose numbrook-cli is compared (default
#                  build/; numbrook-cli is built there when missing)
#
# Anything that cannot be made or run fails the script, the Qt for Windows
# included: nothing is skipped quietly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_WIN_DIR:-$root/build-win}
linux_build=${BUILD_DIR:-$root/build}
triplet=x86_64-w64-mingw32
started=$SECONDS

say() { echo "test-windows: $*" >&2; }
die() {
    say "FAILED: $*"
    exit 1
}

copy_screenshots=0
if [[ ${1:-} == --screenshots ]]; then copy_screenshots=1; fi

# Everything below runs under one X server: Wine's windows need one, and the
# test programs start faster with Wine's display driver at hand.
if [[ -z ${NUMBROOK_WIN_INSIDE_XVFB:-} ]]; then
    "$root/scripts/setup-deps.sh" --windows
    export NUMBROOK_WIN_INSIDE_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

mkdir -p "$build"
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
# Wine takes the ANSI code page from the locale: GBK (936), as on a Chinese
# Windows.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
unset WINEPATH

# GoogleTest from Debian's source, built with the same cross compiler.
gtest=$build/googletest
if [[ ! -f $gtest/prefix/lib/cmake/GTest/GTestConfig.cmake ]]; then
    say "building GoogleTest for Windows"
    rm -rf "$gtest"
    {
        cmake -S /usr/src/googletest -B "$gtest/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
            -DCMAKE_INSTALL_PREFIX="$gtest/prefix" &&
            cmake --build "$gtest/build" --parallel "$(nproc)" &&
            cmake --install "$gtest/build"
    } >"$build/googletest.log" 2>&1 || {
        tail -n 30 "$build/googletest.log" >&2
        die "building GoogleTest for Windows (log: $build/googletest.log)"
    }
fi

# The emulator CMake and ctest put before every .exe: Wine with this prefix
# and the Qt and MinGW runtime DLLs on its search path. Written before the
# Qt is known; it reads the Qt's folder from beside itself.
emulator=$build/wine-run
cat >"$emulator" <<EOF
#!/bin/sh
# Runs a Windows program of this build under Wine (made by test-windows.sh).
export WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export WINEPATH="Z:\$(cat '$build/qt-prefix')/bin;Z:$(dirname "$("$triplet-g++-posix" -print-libgcc-file-name)");Z:$(dirname "$("$triplet-gcc-posix" -print-file-name=libwinpthread-1.dll)")"
exec wine "\$@"
EOF
chmod +x "$emulator"

"$root/scripts/windows-qt.sh" >"$build/qt-prefix" ||
    die "the Qt for Windows could not be made (see above); the Windows tests cannot run"
zip_file=$(NUMBROOK_WIN_TESTS=1 NUMBROOK_WIN_GTEST_DIR=$gtest/prefix/lib/cmake/GTest \
    NUMBROOK_WIN_EMULATOR=$emulator BUILD_WIN_DIR=$build "$root/scripts/build-windows.sh") ||
    die "the Windows build"

if [[ ! -f $WINEPREFIX/system.reg ]]; then
    say "making the Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || die "wineboot could not make $WINEPREFIX"
    wineserver -w
fi
# One Wine server for the whole run; every program starts faster with it. A
# server left from an earlier run would still draw on that run's display.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT

say "checking the archive $zip_file"
bash "$root/packaging/windows/check_zip.sh" "$zip_file" "$root/packaging/windows/files.txt" \
    "$WINEPREFIX/drive_c/windows/system32" || die "the archive's files"

# From here on the programs run from the unpacked archive, as a user has them.
release=$build/release-check
rm -rf "$release"
mkdir -p "$release"
unzip -q "$zip_file" -d "$release"
app=$(find "$release" -mindepth 1 -maxdepth 1 -type d)
run_release() {
    (cd "$app" && WINEPATH= wine "$@")
}

# numbrook-cli.exe against the Linux build: the same bytes for every row.
linux_cli=$linux_build/cli/numbrook-cli
if [[ ! -x $linux_cli ]]; then
    say "building the Linux numbrook-cli in $linux_build"
    [[ -f $linux_build/CMakeCache.txt ]] ||
        cmake -S "$root" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$linux_build" --target numbrook-cli >/dev/null
fi
bash "$root/packaging/windows/compare_cli.sh" "$linux_cli" "$app/numbrook-cli.exe" \
    "$build/cli-compare" || die "numbrook-cli.exe and the Linux numbrook-cli differ"

# A console gets the message as UTF-16 (WriteConsoleW), whatever its code
# page; Wine's console on a terminal passes it on in the terminal's UTF-8.
# Redirected, the same message is GBK (compare_cli.sh above).
console=$(cd "$app" && WINEPATH= script -qec "wine numbrook-cli.exe check 3569380300000X" /dev/null |
    tr -d '\r') || true
grep -qF "请输入0123456789之内的数！" <<<"$console" ||
    die "numbrook-cli.exe on a console printed '$console', not the Chinese message"

# Md5.fne through its import library: a C program linked against Md5.lib.
cat >"$build/md5_link.c" <<'EOF'
#include <stdio.h>
#include <string.h>

#include "md5.h"

int main(void) {
    const char* text = MDString("abc", 3);
    printf("%s\n", text);
    return strcmp(text, "900150983cd24fb0d6963f7d28e17f72") == 0 ? 0 : 1;
}
EOF
"$triplet-gcc-posix" -std=c11 -Wall -Werror -I"$app" "$build/md5_link.c" -L"$app" -l:Md5.lib \
    -o "$app/md5_link.exe" || die "linking a C program against Md5.lib"
run_release md5_link.exe >/dev/null || die "a C program linked against Md5.lib"
rm -f "$app/md5_link.exe"

# The windows: each program starts from the archive, shows its main window
# with its caption, and is photographed.
shots=$build/screenshots
mkdir -p "$shots"
show_window() {
    local exe=$1 caption=$2 shot=$3
    (cd "$app" && WINEPATH= exec wine "$exe") >/dev/null 2>&1 &
    local pid=$! waited=0
    until xwininfo -root -tree 2>/dev/null | grep -qF "\"$caption\""; do
        if ((waited >= 60)) || ! kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            die "$exe showed no window \"$caption\" within 60 s"
        fi
        sleep 1
        ((waited += 1))
    done
    # The window is mapped; let it draw before the picture.
    sleep 3
    # The whole screen, cut to the window (Xvfb runs no window manager).
    local geometry
    geometry=$(xwininfo -name "$caption" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF }
        END { printf "%dx%d+%d+%d", w, h, x, y }')
    import -window root -crop "$geometry" +repage "$shots/$shot" ||
        die "the screenshot of $exe"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    say "$exe showed \"$caption\" ($shots/$shot)"
}
show_window Numbrook.exe "Numbrook" numbrook-wine.png
show_window Tallisk.exe "Tallisk" tallisk-wine.png
if ((copy_screenshots)); then
    cp "$shots/numbrook-wine.png" "$shots/tallisk-wine.png" "$root/docs/"
fi

say "building the test programs"
cmake --build "$build" --parallel "$(nproc)" || die "building the test programs for Windows"
say "running the test suites under Wine"
# Left out, each for its reason:
# - cli.cli_tests expects the Linux program's standard output (UTF-8, LF) and
#   runs some cases through bash; the Windows program's output (GBK, CR LF)
#   and files are checked against the Linux program by compare_cli.sh above.
# - numbrook_window_test and numbrook_hostile_input_test: under Wine the
#   first fails (its cases wait for shown, active windows) and the second
#   does not finish within its 300 s; both run on Linux, and the window's
#   files are checked under Wine by numbrook_end_to_end_test, which runs.
excluded='^(cli\.cli_tests|numbrook_window_test|numbrook_hostile_input_test)$'
ctest --test-dir "$build" --output-on-failure --timeout 600 -E "$excluded" ||
    die "test suites under Wine"

say "all Windows tests passed in $((SECONDS - started)) s"
