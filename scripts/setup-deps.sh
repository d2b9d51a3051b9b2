#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need,
# and only those that are missing. Safe to run again.
#   --windows  also what the Windows release and its tests under Wine need
#              (scripts/build-windows.sh, scripts/test-windows.sh)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
  fonts-arphic-uming fonts-wqy-microhei
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  xvfb xauth
  # The Debian package: its manual pages, and the checks of its menu
  # entries, AppStream metadata, shell completion and of the package itself.
  desktop-file-utils appstream help2man man-db bash-completion lintian
  # The fuzz targets: clang with libFuzzer and the sanitizer runtimes, and
  # llvm-symbolizer for readable stack traces.
  clang-14 libclang-rt-14-dev llvm-14
)

if [[ ${1:-} == --windows ]]; then
  packages+=(
    # The cross compilers with the posix thread model, Qt's host tools of the
    # version the Windows Qt is built from, and apt-get source's unpacker.
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix qt6-base-dev-tools dpkg-dev
    # The release archive; Wine, a Chinese locale for its ANSI code page and
    # the screenshots of the windows under Xvfb.
    zip unzip wine wine64 locales imagemagick
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Wine takes its ANSI code page from the locale: zh_CN.UTF-8 gives GBK (936).
if [[ ${1:-} == --windows ]] && ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\?8'; then
  echo "Generating the zh_CN.UTF-8 locale"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  "${sudo[@]}" sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen ||
    echo 'zh_CN.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo[@]}" locale-gen >/dev/null
fi
