#!/usr/bin/env bash
# Checks the Windows release archive: it holds exactly the files of the
# expected list (below one folder named like the archive), every DLL that a
# program or library in it imports is in it or is part of Windows (a file of
# Wine's system32, or an API set name), and no
# binary carries debugging sections.
# Usage: check_zip.sh <archive> <expected list> <Windows system32 folder>
set -euo pipefail
zip_file=$1
expected=$2
system32=$3
objdump=x86_64-w64-mingw32-objdump

top=$(basename "$zip_file" .zip)
actual=$(unzip -Z1 "$zip_file" | grep -v '/$' | LC_ALL=C sort)
wanted=$(grep -v -e '^#' -e '^$' "$expected" | sed "s|^|$top/|" | LC_ALL=C sort)
if [[ $actual != "$wanted" ]]; then
    echo "check_zip: the archive's files differ from $expected (< expected, > archive):" >&2
    diff <(echo "$wanted") <(echo "$actual") >&2 || true
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$zip_file" -d "$scratch"
shipped=$(find "$scratch/$top" -maxdepth 1 -type f -printf '%f\n' | tr '[:upper:]' '[:lower:]')
windows=$(find "$system32" -maxdepth 1 -type f -printf '%f\n' | tr '[:upper:]' '[:lower:]')
failures=0
while IFS= read -r -d '' binary; do
    name=${binary#"$scratch/$top/"}
    headers=$($objdump -p "$binary")
    while read -r dll; do
        lower=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
        # API sets are names that Windows itself maps to its libraries.
        [[ $lower == api-ms-win-* || $lower == ext-ms-win-* ]] && continue
        if ! grep -qxF "$lower" <<<"$shipped" && ! grep -qxF "$lower" <<<"$windows"; then
            echo "check_zip: $name imports $dll, which is neither shipped nor part of Windows" >&2
            failures=$((failures + 1))
        fi
    done < <(sed -n 's/^\tDLL Name: //p' <<<"$headers")
    if $objdump -h "$binary" | grep -q '\.debug_'; then
        echo "check_zip: $name is not stripped" >&2
        failures=$((failures + 1))
    fi
done < <(find "$scratch/$top" -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.fne' \) -print0)
((failures == 0)) || exit 1
echo "check_zip: $(wc -l <<<"$actual") files as listed, every import resolved, all stripped"
