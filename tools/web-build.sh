#!/usr/bin/env bash
# Builds the game for the browser into build/web/ (index.html at its top): a
# folder of static files that any web server can serve as it is. Installs and
# builds the libraries first, once (tools/web-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(tools/web-deps.sh | tail -n1)
export NODE_PATH=/usr/share/nodejs # the optimiser's acorn
jobs=$(($(nproc) < 4 ? $(nproc) : 4))
# The home-screen icons are drawn from our SVG art by the desktop's own
# SVG reader (tools/svg2png.cpp), built for this machine.
svg2png="$PWD/build/web-tools/svg2png"
if [ ! -x "$svg2png" ] || [ tools/svg2png.cpp -nt "$svg2png" ]; then
  mkdir -p build/web-tools
  # shellcheck disable=SC2046 # pkg-config's flags are words
  c++ -O2 -std=c++20 -Wall -Wextra -Werror tools/svg2png.cpp -o "$svg2png" \
    $(pkg-config --cflags --libs sdl2 SDL2_image)
fi
emcmake cmake -S web -B build/web-cmake -DCMAKE_BUILD_TYPE=Release \
  -DPAWPLAY_WEB_PREFIX="$prefix" -DPAWPLAY_WEB_OUT="$PWD/build/web" -DPAWPLAY_SVG2PNG="$svg2png" >/dev/null
cmake --build build/web-cmake -j"$jobs" >&2
echo "$PWD/build/web"
