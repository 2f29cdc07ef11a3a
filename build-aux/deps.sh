#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing.
# Sourced by ./play and ./test.
set -euo pipefail

TARN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  liblua5.1-0-dev lua-filesystem-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libtinyxml-dev libboost-dev libloki-dev libsdl2-dev libsndfile1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev fonts-dejavu-core
  clang libclang-rt-14-dev
  xvfb xauth libx11-dev
  # The X fonts a system dialog draws its text in: Latin, Greek, Cyrillic and more, in every
  # character set an X locale asks for (without them a dialog under Xvfb cannot open at all).
  xfonts-base
)

tarn_missing_packages() {
  local p
  for p in "${TARN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

tarn_install_deps() {
  local missing
  missing=$(tarn_missing_packages)
  [ -z "$missing" ] && return 0
  local run=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      run=(sudo)
    else
      echo "These Debian packages are missing; install them as root and run again:" >&2
      echo "  apt-get install -y --no-install-recommends" $missing >&2
      exit 1
    fi
  fi
  echo "Installing:" $missing
  "${run[@]}" apt-get update
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive "${run[@]}" apt-get install -y --no-install-recommends $missing
}
