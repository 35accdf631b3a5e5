#!/usr/bin/env bash
# Makes everything the browser build needs, once:
# - Debian's emscripten, chromium and node/npm (apt-get, through sudo when not root);
# - the Debian sources of SDL2, SDL2_image, SDL2_ttf, FreeType and Box2D, the
#   same versions the desktop build links, each built with emcmake as a static
#   library into a cache outside the source tree.
# Prints the cache's prefix on its last line. A second run finds the cache and
# only prints it. The cache is ~/.cache/pawplay-web/ (under XDG_CACHE_HOME when
# set); PAWPLAY_WEB_CACHE=DIR puts it elsewhere (a clean build into a folder of
# its own, say).
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# The desktop's packages first: their versions name the sources to build.
tools/install-deps.sh >&2
packages=(emscripten chromium dpkg-dev libfreetype-dev)
command -v npm >/dev/null || packages+=(npm)
command -v node >/dev/null || packages+=(nodejs)
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -q >&2
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

# Source package and version of each library, as the desktop links it.
libs=(libsdl2-dev libfreetype-dev libsdl2-ttf-dev libsdl2-image-dev libbox2d-dev)
sources=()
key="emscripten-$(dpkg-query -W -f='${Version}' emscripten)"
for p in "${libs[@]}"; do
  s=$(dpkg-query -W -f='${source:Package}=${source:Version}' "$p")
  sources+=("$s")
  key+="_${s%%=*}-${s#*=}"
done
key=$(printf '%s' "$key" | tr -c 'A-Za-z0-9._+-' '_')
cache="${PAWPLAY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pawplay-web}/$key"
prefix="$cache/prefix"
if [ -f "$cache/done" ]; then
  echo "$prefix"
  exit 0
fi

# apt-get source needs a deb-src entry: the machine's own entry, as sources.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  own=/etc/apt/sources.list.d/debian.sources
  if [ ! -f "$own" ]; then
    echo "web-deps: no deb-src entry and no $own to make one from" >&2
    exit 1
  fi
  echo "Adding deb-src entries made from $own" >&2
  sed 's/^Types:.*/Types: deb-src/' "$own" | $sudo tee /etc/apt/sources.list.d/pawplay-deb-src.sources >/dev/null
  $sudo apt-get update -q >&2
fi

mkdir -p "$cache/src" "$prefix"
# The optimiser of this emscripten needs node's acorn, which Debian keeps here.
export NODE_PATH=/usr/share/nodejs
jobs=$(($(nproc) < 4 ? $(nproc) : 4))

fetch() { # source=version -> the unpacked folder
  local name=${1%%=*} version=${1#*=}
  local upstream=${version#*:}
  upstream=${upstream%-*}
  upstream=${upstream%+dfsg*}
  local dir
  dir=$(find "$cache/src" -maxdepth 1 -type d -name "*-${upstream}*" | head -n1)
  if [ -z "$dir" ]; then
    (cd "$cache/src" && apt-get source -q "$1" >&2)
    dir=$(find "$cache/src" -maxdepth 1 -type d -name "*-${upstream}*" | head -n1)
  fi
  [ -n "$dir" ] || { echo "web-deps: the source of $name did not unpack" >&2; exit 1; }
  echo "$dir"
}

build() { # folder, then cmake options
  local dir=$1
  shift
  echo "Building $(basename "$dir") for the browser" >&2
  rm -rf "$dir/build-web"
  emcmake cmake -S "$dir" -B "$dir/build-web" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >&2
  cmake --build "$dir/build-web" -j"$jobs" >&2
  cmake --install "$dir/build-web" >&2
}

sdl=$(fetch "${sources[0]}")
build "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
ft=$(fetch "${sources[1]}")
build "$ft" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BROTLI=ON
ttf=$(fetch "${sources[2]}")
build "$ttf" -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
img=$(fetch "${sources[3]}")
build "$img" -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
b2d=$(fetch "${sources[4]}")
build "$b2d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

touch "$cache/done"
echo "$prefix"
