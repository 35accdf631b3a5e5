#!/usr/bin/env bash
# Builds the game for the browser into build/web/ (index.html at its top): a
# folder of static files that any web server can serve as it is. Installs and
# builds the libraries first, once (tools/web-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(tools/web-deps.sh | tail -n1)
export NODE_PATH=/usr/share/nodejs # the optimiser's acorn
jobs=$(($(nproc) < 4 ? $(nproc) : 4))
emcmake cmake -S web -B build/web-cmake -DCMAKE_BUILD_TYPE=Release \
  -DPAWPLAY_WEB_PREFIX="$prefix" -DPAWPLAY_WEB_OUT="$PWD/build/web" >/dev/null
cmake --build build/web-cmake -j"$jobs" >&2
echo "$PWD/build/web"
