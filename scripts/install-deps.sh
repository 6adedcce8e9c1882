#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, when they are missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache clang-format
  clang libclang-rt-dev llvm
  libgtest-dev libgmock-dev libbenchmark-dev
  libxerces-c-dev libgeos-dev libproj-dev proj-data libsqlite3-dev
  shapelib gdal-bin
  libshp-dev libgdal-dev
  proj-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Not root: install these packages first: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
