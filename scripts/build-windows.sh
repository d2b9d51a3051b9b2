#!/usr/bin/env bash
# Cross-builds the Windows release on Debian and writes
# build-win/numbrook-<version>-win64.zip: the three programs, Md5.fne with its
# header and import library, the Qt and MinGW runtime DLLs they load, and
# README.txt. Installs what is missing first and makes the Qt for Windows once
# (scripts/windows-qt.sh, 20 to 60 minutes; cached outside the tree).
#
#   BUILD_WIN_DIR           the build folder (default build-win/)
#   NUMBROOK_WIN_TESTS=1    also build the test programs (scripts/test-windows.sh)
#   NUMBROOK_WIN_GTEST_DIR  with the tests: GoogleTest's CMake package folder
#   NUMBROOK_WIN_EMULATOR   with the tests: what runs a .exe for CMake and ctest
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_WIN_DIR:-$root/build-win}
triplet=x86_64-w64-mingw32

say() { echo "build-windows: $*" >&2; }
die() {
    say "error: $*"
    exit 1
}

# Standard output carries only the archive's path, for callers.
"$root/scripts/setup-deps.sh" --windows >&2

qt=$("$root/scripts/windows-qt.sh") || die "the Qt for Windows could not be made (see above)"
[[ -x $qt/bin/qt-cmake ]] || die "$qt/bin/qt-cmake is missing: the Qt cache is incomplete"

tests=(-DNUMBROOK_BUILD_TESTS=OFF)
if [[ ${NUMBROOK_WIN_TESTS:-0} == 1 ]]; then
    [[ -n ${NUMBROOK_WIN_GTEST_DIR:-} && -n ${NUMBROOK_WIN_EMULATOR:-} ]] ||
        die "NUMBROOK_WIN_TESTS=1 needs NUMBROOK_WIN_GTEST_DIR and NUMBROOK_WIN_EMULATOR"
    tests=(-DNUMBROOK_BUILD_TESTS=ON -DGTest_DIR="$NUMBROOK_WIN_GTEST_DIR"
        -DCMAKE_CROSSCOMPILING_EMULATOR="$NUMBROOK_WIN_EMULATOR")
fi

# qt-cmake chains to the toolchain file Qt was built with; name this tree's
# own so the cache does not depend on the checkout that made it.
say "configuring $build"
mkdir -p "$build"
"$qt/bin/qt-cmake" -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DNUMBROOK_BUILD_BENCH=OFF "${tests[@]}" >"$build/configure.log" 2>&1 || {
    tail -n 30 "$build/configure.log" >&2
    die "configuring the Windows build failed (log: $build/configure.log)"
}
say "building"
cmake --build "$build" --parallel "$(nproc)" --target Numbrook Tallisk numbrook-cli Md5 >&2

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || die "no project version in $build/CMakeCache.txt"
name=numbrook-$version-win64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage/platforms" "$stage/styles"

gcc_dir=$(dirname "$("$triplet-g++-posix" -print-libgcc-file-name)")
runtime=(
    "$gcc_dir/libstdc++-6.dll"
    "$gcc_dir/libgcc_s_seh-1.dll"
    "$("$triplet-gcc-posix" -print-file-name=libwinpthread-1.dll)"
)
for f in "${runtime[@]}"; do
    [[ -f $f ]] || die "MinGW runtime DLL not found: $f"
done

cp "$build/generator/Numbrook.exe" "$build/verifier/Tallisk.exe" \
    "$build/cli/numbrook-cli.exe" "$build/md5/Md5.fne" "${runtime[@]}" \
    "$qt/bin/Qt6Core.dll" "$qt/bin/Qt6Gui.dll" "$qt/bin/Qt6Widgets.dll" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/"*.dll "$stage/styles/"
cp "$root/md5/include/md5/md5.h" "$stage/"
# An import library for C callers that link Md5.fne rather than load it,
# made from its export list; MinGW and Microsoft's linker both read it.
{
    echo "LIBRARY Md5.fne"
    echo "EXPORTS"
    cat "$root/md5/tests/exports.txt"
} >"$stage/Md5.def"
"$triplet-dlltool" --input-def "$stage/Md5.def" --dllname Md5.fne \
    --output-lib "$stage/Md5.lib"
sed 's/$/\r/' "$root/packaging/windows/README.txt" >"$stage/README.txt"
sed -i "s/@VERSION@/$version/" "$stage/README.txt"

find "$stage" \( -name '*.exe' -o -name '*.dll' -o -name '*.fne' \) \
    -exec "$triplet-strip" --strip-unneeded {} +

zip_file=$build/$name.zip
rm -f "$zip_file"
(cd "$build/package" && find "$name" -type f | LC_ALL=C sort | zip -q -X -9 "$zip_file" -@)
say "wrote $zip_file ($(du -h "$zip_file" | cut -f1))"
echo "$zip_file"
