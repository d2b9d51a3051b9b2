#!/usr/bin/env bash
# Usage: check_deb.sh <build dir> <cpack> <version>
set -euo pipefail
build=$1
cpack=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && "$cpack" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb=$(ls "$work"/out/*.deb)
echo "built $(basename "$deb")"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
for path in \
  /usr/bin/Numbrook /usr/bin/Tallisk /usr/bin/numbrook-cli \
  "/usr/lib/$multiarch/Md5.fne" "/usr/lib/$multiarch/pkgconfig/md5-fne.pc" /usr/include/md5/md5.h \
  /usr/share/applications/numbrook.desktop /usr/share/applications/tallisk.desktop \
  /usr/share/icons/hicolor/scalable/apps/numbrook.svg /usr/share/icons/hicolor/scalable/apps/tallisk.svg \
  /usr/share/icons/hicolor/64x64/apps/numbrook.png /usr/share/icons/hicolor/32x32/apps/tallisk.png \
  /usr/share/man/man1/numbrook-cli.1.gz /usr/share/man/man1/Numbrook.1.gz /usr/share/man/man1/Tallisk.1.gz \
  /usr/share/bash-completion/completions/numbrook-cli \
  /usr/share/metainfo/org.numbrook.Numbrook.metainfo.xml \
  /usr/share/metainfo/org.numbrook.Tallisk.metainfo.xml \
  /usr/share/doc/numbrook/copyright /usr/share/doc/numbrook/changelog.gz \
  /usr/share/lintian/overrides/numbrook; do
  grep -qx "$path" <<<"$contents" || { echo "missing from the package: $path" >&2; exit 1; }
done
if grep -qx '/usr/lib/Md5.fne' <<<"$contents"; then
  echo "Md5.fne belongs in /usr/lib/$multiarch, not /usr/lib" >&2
  exit 1
fi
if grep -E '/(tests?|bench)/|_test$|_bench$|-artwork$' <<<"$contents"; then
  echo "the package holds test or tool files" >&2
  exit 1
fi

fields=$(dpkg-deb -f "$deb" Package Version Depends)
grep -q "^Version: $version" <<<"$fields" || { echo "wrong version: $fields" >&2; exit 1; }
for dep in libqt6widgets6 libqt6core6 fonts-arphic-uming fonts-wqy-microhei; do
  grep -q "$dep" <<<"$fields" || { echo "Depends lacks $dep: $fields" >&2; exit 1; }
done

root=$work/root
dpkg -x "$deb" "$root"
"$root/usr/bin/numbrook-cli" --help | grep -q 'numbrook-cli generate'
"$root/usr/bin/numbrook-cli" --version | grep -qx "numbrook-cli $version"
[[ $("$root/usr/bin/numbrook-cli" check 49015420323751) == 8 ]]
# A C caller finds Md5.fne through its pkg-config file, links it and loads it.
if command -v pkg-config >/dev/null && command -v cc >/dev/null; then
  cat >"$work/caller.c" <<'EOF_C'
#include <md5/md5.h>
#include <stdio.h>
int main(void) { puts(MDString("abc", 3)); return 0; }
EOF_C
  read -ra md5_flags < <(PKG_CONFIG_PATH=$root/usr/lib/$multiarch/pkgconfig \
    pkg-config --cflags --libs md5-fne)
  cc "$work/caller.c" "${md5_flags[@]}" -o "$work/caller"
  [[ $(LD_LIBRARY_PATH=$root/usr/lib/$multiarch "$work/caller") == 900150983cd24fb0d6963f7d28e17f72 ]] || {
    echo "a C caller built with md5-fne.pc gets a wrong digest" >&2
    exit 1
  }
fi
# The window programs take no command line: check that every library they
# need is found.
for program in Numbrook Tallisk; do
  if ldd "$root/usr/bin/$program" | grep -q 'not found'; then
    echo "$program needs libraries that are not installed:" >&2
    ldd "$root/usr/bin/$program" | grep 'not found' >&2
    exit 1
  fi
done
for desktop in "$root"/usr/share/applications/*.desktop; do
  exec_name=$(sed -n 's/^Exec=//p' "$desktop" | awk '{print $1}')
  [[ -x $root/usr/bin/$exec_name ]] || { echo "$desktop starts a missing $exec_name" >&2; exit 1; }
  # Hints and warnings count too: the entries stay clean.
  if command -v desktop-file-validate >/dev/null; then
    report=$(desktop-file-validate "$desktop" 2>&1) || true
    [[ -z $report ]] || { echo "$report" >&2; exit 1; }
  fi
done

# Nothing lintian reports may stand unexplained: every tag it shows fails the
# check, and every override in the package stands in a paragraph that
# begins with a comment saying why.
overrides=$root/usr/share/lintian/overrides/numbrook
awk '!NF { commented = 0; next } /^#/ { commented = 1; next }
     !commented { print "override without a comment: " $0; bad = 1 } END { exit bad }' \
  "$overrides" >&2
if command -v lintian >/dev/null; then
  # Lintian does not want to run as root; the unpacked package is readable to all.
  run_lintian=(lintian)
  if [[ $(id -u) -eq 0 ]] && id nobody >/dev/null 2>&1; then
    chmod a+rx "$work" "$work/out"
    chmod a+r "$deb"
    run_lintian=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp lintian)
  fi
  "${run_lintian[@]}" --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" || {
    echo "lintian reports tags the packaging does not explain" >&2
    exit 1
  }
else
  echo "lintian is not installed (scripts/setup-deps.sh installs it)" >&2
  exit 1
fi

for metainfo in "$root"/usr/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$metainfo"
  launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
  [[ -f $root/usr/share/applications/$launchable ]] || {
    echo "$metainfo launches a missing desktop entry: $launchable" >&2
    exit 1
  }
done

# Every manual page renders without a warning from groff.
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || { echo "$page: $warnings" >&2; exit 1; }
done
zcat "$root/usr/share/man/man1/numbrook-cli.1.gz" | grep -q 'quiet' || {
  echo "the manual page of numbrook-cli does not follow its --help" >&2
  exit 1
}

# The completion offers the commands and each command's options.
completion=$root/usr/share/bash-completion/completions/numbrook-cli
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
  complete_words() {
    bash -c 'source /usr/share/bash-completion/bash_completion; source "$0"
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      _numbrook_cli numbrook-cli "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
      printf "%s\n" "${COMPREPLY[@]}"' "$completion" "$@"
  }
  complete_words numbrook-cli "" | grep -qx complete
  complete_words numbrook-cli generate --sh | grep -qx -- --shuffle
  complete_words numbrook-cli complete -i - -o "" | grep -qx -- -
  complete_words numbrook-cli "" | grep -qx verify
  complete_words numbrook-cli convert --to "" | grep -qx pesn
  complete_words numbrook-cli verify --c | grep -qx -- --csv
  complete_words numbrook-cli generate --m | grep -qx -- --md5
  if complete_words numbrook-cli check --sh | grep -q .; then
    echo "the completion offers generate's options to check" >&2
    exit 1
  fi
else
  bash -n "$completion"
fi
echo "package checked: $(basename "$deb")"
