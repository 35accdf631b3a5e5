#!/usr/bin/env bash
# Runs the bouncers benchmark in Pawplay and in three peers side by side:
# LOVE (LuaJIT), pygame and plain C with SDL2. Each one is run once per round,
# for the same N values, and the rounds follow one another, so that all of
# them share the machine's state; the tables give the median of the rounds.
#
#   bench/peers/run.sh [--install] [--runs K]
#
# --install  installs the peers (python3-pygame, love, xvfb) and what the
#            build needs, with apt-get (through sudo when not root)
# --runs K   rounds (5)
#
# A peer that is not installed, or cannot run here, is skipped, saying so.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/bench/peers"
logic_n=(1000 2000 5000 10000)
render_n=(1000 5000)
runs=5
install=0

while [ $# -gt 0 ]; do
  case "$1" in
    --install) install=1 ;;
    --runs)
      shift
      runs="${1:-}"
      [[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: --runs takes a positive count" >&2; exit 2; }
      ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

say() { echo "run.sh: $*" >&2; }

if [ "$install" -eq 1 ]; then
  "$root/tools/install-deps.sh" --tests
  missing=()
  for p in python3-pygame love xvfb; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    say "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo apt-get install -y -q "${missing[@]}"
  fi
fi

# ---- build ------------------------------------------------------------------

say "building pawplay_bench (build/bench) and the C peer (build/peers)"
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DPAWPLAY_BENCH=ON \
  -DPAWPLAY_TESTS=OFF >/dev/null
cmake --build "$root/build/bench" --target pawplay_bench -j8 >/dev/null
mkdir -p "$root/build/peers"
# shellcheck disable=SC2046 # pkg-config prints several words
cc -std=c11 -O2 -Wall -Wextra -Wpedantic -Werror "$here/bounce.c" -o "$root/build/peers/bounce" \
  $(pkg-config --cflags --libs sdl2) -lm

# ---- which peers can run ----------------------------------------------------

python=""
for p in /usr/bin/python3 python3; do
  if command -v "$p" >/dev/null && "$p" -c 'import pygame' >/dev/null 2>&1; then
    python="$p"
    break
  fi
done
[ -n "$python" ] || say "pygame is not installed (python3-pygame; --install installs it): skipping pygame"

love_logic=()
love_render=()
if command -v love >/dev/null; then
  [ -n "${XDG_RUNTIME_DIR:-}" ] || { XDG_RUNTIME_DIR=$(mktemp -d); export XDG_RUNTIME_DIR; }
  # The logic figure runs without a window; drawing needs a display.
  love_logic=(love "$here/bounce_love")
  if [ -n "${DISPLAY:-}" ]; then
    love_render=(love "$here/bounce_love")
  elif command -v xvfb-run >/dev/null; then
    love_render=(xvfb-run -a love "$here/bounce_love")
    say "no display: LOVE draws under xvfb-run (Mesa's software OpenGL)"
  else
    say "no display and no xvfb-run (xvfb; --install installs it): skipping LOVE's rendering"
  fi
else
  say "LOVE is not installed (love; --install installs it): skipping LOVE"
fi

# ---- rounds -----------------------------------------------------------------

results=$(mktemp)
notes=$(mktemp)
trap 'rm -f "$results" "$notes"' EXIT
join() {
  local IFS='|'
  echo "$*"
}

# Google Benchmark's CSV rows of BM_<name>/N, as "peer figure N ms".
ours() {
  local figure="$1" bm="$2"
  shift 2
  "$root/build/bench/pawplay_bench" --benchmark_filter="^$bm/($(join "$@"))\$" \
    --benchmark_format=csv --benchmark_min_time=0.4 2>/dev/null |
    awk -F, -v fig="$figure" -v bm="$bm" '
      { gsub(/"/, "", $1) }
      $1 ~ "^" bm "/[0-9]+$" {
        split($1, piece, "/")
        ms = $3
        if ($5 == "ns") ms = $3 / 1e6
        else if ($5 == "us") ms = $3 / 1e3
        else if ($5 == "s") ms = $3 * 1e3
        printf "pawplay %s %s %.6f\n", fig, piece[2], ms
      }'
}

# Figures no peer runs, each one benchmark: "pawplay figure-name 0 ms" lines.
engine_figures=(
  "BM_SelfReacting/2000|a kind reacting to its own kind, 2000 instances"
  "BM_BouncersAmongWalls/0/1|1000 bouncers among 4 walls"
  "BM_BouncersAmongWalls/1000/1|1000 bouncers among 1004 walls"
  "BM_BouncersAmongWalls/1000/0|1000 bouncers, 4 walls and 1000 bricks nothing meets"
  "BM_CatRoomLogic/4|mouse chase, headless logic (round and results)"
  "BM_CatRoomLogic/5|butterfly touch, headless logic (round and results)"
  "BM_CatRoomLogic/7|laser dot, headless logic (round and results)"
  "BM_CatRoomLogic/8|laser dot (big), headless logic (round and results)"
  "BM_SelectScreenLifeRender|select screen drawn by the software renderer"
)
engine() {
  local i=0 entry bm
  for entry in "${engine_figures[@]}"; do
    bm="${entry%%|*}"
    "$root/build/bench/pawplay_bench" --benchmark_filter="^$bm\$" --benchmark_format=csv \
      --benchmark_min_time=0.3 2>/dev/null |
      awk -F, -v i="$i" -v bm="$bm" '
        { gsub(/"/, "", $1) }
        $1 == bm {
          ms = $3
          if ($5 == "ns") ms = $3 / 1e6
          else if ($5 == "us") ms = $3 / 1e3
          else if ($5 == "s") ms = $3 * 1e3
          printf "pawplay engine %d %.6f\n", i, ms
        }'
    i=$((i + 1))
  done
}

# A peer prints "figure N ms"; a failed run is told and left out. What the
# peers say on standard error is told once, after the tables.
peer() {
  local name="$1"
  shift
  local out
  if out=$("$@" 2>>"$notes"); then
    echo "$out" | awk -v p="$name" 'NF == 3 && ($1 == "logic" || $1 == "render") { print p, $0 }'
  else
    say "$name failed: $*"
  fi
}

for ((r = 1; r <= runs; ++r)); do
  say "round $r of $runs"
  {
    ours logic BM_StressBouncers "${logic_n[@]}"
    ours render BM_RenderBouncers "${render_n[@]}"
    engine
    [ ${#love_logic[@]} -gt 0 ] && peer love "${love_logic[@]}" logic "${logic_n[@]}"
    [ ${#love_render[@]} -gt 0 ] && peer love "${love_render[@]}" render "${render_n[@]}"
    [ -n "$python" ] && peer pygame "$python" "$here/bounce_pygame.py" logic "${logic_n[@]}" \
      render "${render_n[@]}"
    peer c "$root/build/peers/bounce" logic "${logic_n[@]}" render "${render_n[@]}"
  } >>"$results" || true
done

# ---- tables -----------------------------------------------------------------

table() {
  local figure="$1" title="$2"
  shift 2
  echo
  echo "$title: ms per frame, median of $runs runs; Pawplay/peer above 1 means Pawplay is slower"
  for n in "$@"; do
    for p in pawplay love pygame c; do
      awk -v p="$p" -v f="$figure" -v n="$n" '$1 == p && $2 == f && $3 == n { print $4 }' \
        "$results" | sort -g |
        awk -v p="$p" '{ v[NR] = $1 }
          END {
            if (NR == 0) { print p, "-"; exit }
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            print p, m
          }'
    done | awk -v n="$n" '{ ms[$1] = $2 }
      function cell(v) { return v == "-" ? "-" : sprintf(v < 0.1 ? "%.4f" : "%.3f", v) }
      function ratio(a, b) { return (a == "-" || b == "-" || b == 0) ? "-" : sprintf("%.2f", a / b) }
      END {
        printf "%6d %10s %10s %10s %10s %9s %9s %9s\n", n, cell(ms["pawplay"]), cell(ms["love"]),
          cell(ms["pygame"]), cell(ms["c"]), ratio(ms["pawplay"], ms["love"]),
          ratio(ms["pawplay"], ms["pygame"]), ratio(ms["pawplay"], ms["c"])
      }'
  done | {
    printf "%6s %10s %10s %10s %10s %9s %9s %9s\n" N Pawplay LOVE pygame "plain C" "P/LOVE" \
      "P/pygame" "P/C"
    cat
  }
}

table logic "Logic (headless, no drawing)" "${logic_n[@]}"
table render "Rendering (software: clear + N rotated 16x16 sprites + present)" "${render_n[@]}"
echo
echo "Engine figures no peer runs: ms per frame and frames a second, median of $runs runs"
for ((i = 0; i < ${#engine_figures[@]}; ++i)); do
  awk -v i="$i" '$1 == "pawplay" && $2 == "engine" && $3 == i { print $4 }' "$results" | sort -g |
    awk -v name="${engine_figures[$i]#*|}" '{ v[NR] = $1 }
      END {
        if (NR == 0) { printf "%10s %12s  %s\n", "-", "-", name; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%10.4f %12.0f  %s\n", m, (m > 0 ? 1000 / m : 0), name
      }'
done
if [ -s "$notes" ]; then
  echo
  sort -u "$notes"
fi
