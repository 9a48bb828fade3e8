#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the program need, when any is
# missing. As root it runs apt-get itself; as any other user it prints the one line to run.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libssl-dev
          libgtest-dev libgmock-dev libbenchmark-dev libmodbus-dev clang libclang-rt-14-dev
          fonts-liberation2 xdg-utils qt6-translations-l10n)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi
