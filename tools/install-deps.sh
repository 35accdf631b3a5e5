#!/usr/bin/env bash
# Installs the Debian packages Pawplay needs, when any of them is missing:
# with no argument what building and playing the game needs (./play), with
# --tests also the test libraries, benchmarks and clang for the sanitizer and
# fuzz builds (./run-tests). Uses sudo when not run as root. Made for Debian 12.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libbox2d-dev libsimpleini-dev libcli11-dev nlohmann-json3-dev
  fonts-comfortaa fonts-comic-neue fonts-lobster
)
case "${1:-}" in
  "") ;;
  --tests) packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev) ;;
  *) echo "usage: tools/install-deps.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
