#!/usr/bin/env bash
# Usage: unprivileged-tests.sh [build dir]
# Some fault tests need a user that permission bits stop (a read-only file,
# an unreadable input); run as root they skip with the words "needs an
# unprivileged user". After a ctest run as root, this reruns exactly those
# tests as the user nobody, and fails if any of them fails or still skips.
# Run as any other user, the tests ran for real already: nothing to do.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${BUILD_DIR:-$root/build}}" && pwd)
marker='needs an unprivileged user'

if [[ $(id -u) -ne 0 ]]; then
  echo "unprivileged-tests.sh: not root, the tests ran unprivileged already"
  exit 0
fi
log=$build/Testing/Temporary/LastTest.log
[[ -f $log ]] || { echo "unprivileged-tests.sh: no ctest run in $build to look at" >&2; exit 1; }

# The names of the tests whose output in the last run holds the marker.
mapfile -t tests < <(awk -v marker="$marker" '
  /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); name = $0; next }
  index($0, marker) && name != "" { print name; name = "" }' "$log" | sort -u)
if ((${#tests[@]} == 0)); then
  echo "unprivileged-tests.sh: no test of the last run needed an unprivileged user"
  exit 0
fi

escaped=()
for t in "${tests[@]}"; do escaped+=("$(sed 's/[][\.*^$+?(){}|/]/\\&/g' <<<"$t")"); done
regex="^($(IFS='|'; echo "${escaped[*]}"))\$"

# nobody reads the build tree (as everyone may) and writes only to a folder of
# its own. ctest writes its logs beside the test list, so it runs in that
# folder on a test list that includes the build tree's.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'subdirs("%s")\n' "$build" >"$scratch/CTestTestfile.cmake"
chown -R nobody "$scratch"
user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
"${user[@]}" test -r "$build/CTestTestfile.cmake" || {
  echo "unprivileged-tests.sh: nobody cannot read $build" >&2
  exit 1
}

echo "== ${#tests[@]} tests as nobody"
status=0
output=$(cd "$scratch" && "${user[@]}" env HOME="$scratch" TMPDIR="$scratch" \
  ctest --test-dir "$scratch" -R "$regex" --output-on-failure --no-tests=error 2>&1) || status=$?
printf '%s\n' "$output"
if grep -q '(Skipped)' <<<"$output"; then
  echo "unprivileged-tests.sh: tests still skip as nobody" >&2
  exit 1
fi
ran=$(sed -n 's/.*tests passed, [0-9]* tests failed out of \([0-9]*\).*/\1/p' <<<"$output")
if [[ $status -ne 0 || $ran != "${#tests[@]}" ]]; then
  echo "unprivileged-tests.sh: ${ran:-no} of ${#tests[@]} tests ran, status $status" >&2
  exit 1
fi
