#!/usr/bin/env bash
# Runs the bouncers benchmark in Pawplay and in three peers side by side:
# LOVE (LuaJIT), pygame and plain C with SDL2. Every round runs each engine
# once, pinned to the same cores, and the engines take turns at going first
# from one round to the next, so that none is always measured on a warm or a
# cold machine. The tables give the minimum, median and maximum over the
# rounds, and the ratio Pawplay/peer of each round (the two measured within
# seconds of each other) with its minimum, median and maximum.
#
#   bench/peers/run.sh [--install] [--runs K] [--cores LIST]
#
# --install     installs the peers (python3-pygame, love, xvfb) and what the
#               build needs, with apt-get (through sudo when not root)
# --runs K      rounds (5)
# --cores LIST  the CPUs every program runs on, as taskset takes them (2,3);
#               LOVE's drawing goes through Mesa's llvmpipe where there is no
#               GPU, and llvmpipe draws with as many threads as these cores
#
# A peer that is not installed, or cannot run here, is skipped, saying so.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/bench/peers"
logic_n=(1000 2000 5000 10000)
render_n=(1000 5000)
runs=5
install=0
cores=2,3

while [ $# -gt 0 ]; do
  case "$1" in
    --install) install=1 ;;
    --runs)
      shift
      runs="${1:-}"
      [[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: --runs takes a positive count" >&2; exit 2; }
      ;;
    --cores)
      shift
      cores="${1:-}"
      [[ "$cores" =~ ^[0-9]+([-,][0-9]+)*$ ]] || { echo "run.sh: --cores takes a CPU list such as 2,3" >&2; exit 2; }
      ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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

command -v taskset >/dev/null || { say "taskset (util-linux) is needed to pin the rounds"; exit 2; }
taskset -c "$cores" true 2>/dev/null || { say "cannot run on CPUs $cores here (see --cores)"; exit 2; }
ncores=$(taskset -c "$cores" nproc)
jobs=$(($(nproc) > 3 ? 3 : $(nproc)))

say "building pawplay_bench (build/bench) and the C peer (build/peers)"
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DPAWPLAY_BENCH=ON \
  -DPAWPLAY_TESTS=OFF >/dev/null
cmake --build "$root/build/bench" --target pawplay_bench -j"$jobs" >/dev/null
mkdir -p "$root/build/peers"
# The game's Release build: CMake's -O3 -DNDEBUG, so the floor has the same optimiser.
# shellcheck disable=SC2046 # pkg-config prints several words
cc -std=c11 -O3 -DNDEBUG -Wall -Wextra -Wpedantic -Werror "$here/bounce.c" \
  -o "$root/build/peers/bounce" $(pkg-config --cflags --libs sdl2) -lm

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
pinned() { taskset -c "$cores" "$@"; }

# Google Benchmark's CSV rows as "figure N ms": BM_<name>/N as `figure N`, or
# one benchmark as `figure INDEX`.
bench_rows() {
  local figure="$1" filter="$2" index="${3:-}"
  pinned "$root/build/bench/pawplay_bench" --benchmark_filter="$filter" \
    --benchmark_format=csv --benchmark_min_time=0.4 2>/dev/null |
    awk -F, -v fig="$figure" -v index_="$index" '
      $1 == "name" { for (c = 1; c <= NF; ++c) { h = $c; gsub(/"/, "", h); if (h == "meetings/frame") meet = c } }
      { gsub(/"/, "", $1) }
      $1 ~ /^BM_/ && $1 !~ /_(BigO|RMS|mean|median|stddev)$/ && $3 != "" {
        ms = $3
        if ($5 == "ns") ms = $3 / 1e6
        else if ($5 == "us") ms = $3 / 1e3
        else if ($5 == "s") ms = $3 * 1e3
        n = index_
        if (n == "") { k = split($1, piece, "/"); n = piece[k] }
        printf "%s %s %.6f", fig, n, ms
        if (meet && $meet != "") printf " %s", $meet
        printf "\n"
      }'
}

# Figures no peer runs, each one benchmark.
engine_figures=(
  "BM_SelfReacting/2000|a kind reacting to its own kind, 2000 instances"
  "BM_PackedCrowd/200|packed crowd moving in its handler, 200"
  "BM_PackedCrowd/400|packed crowd moving in its handler, 400"
  "BM_PackedCrowd/800|packed crowd moving in its handler, 800"
  "BM_BouncersAmongWalls/0/1|1000 bouncers among 4 walls"
  "BM_BouncersAmongWalls/1000/1|1000 bouncers among 1004 walls"
  "BM_BouncersAmongWalls/1000/0|1000 bouncers, 4 walls and 1000 bricks nothing meets"
  "BM_CatRoomLogic/4|mouse chase, headless logic (round and results)"
  "BM_CatRoomLogic/5|butterfly touch, headless logic (round and results)"
  "BM_CatRoomLogic/7|laser dot, headless logic (round and results)"
  "BM_CatRoomLogic/8|laser dot (big), headless logic (round and results)"
  "BM_SelectScreenLifeRender|select screen drawn by the software renderer"
)

# A peer prints "figure N ms"; a failed run is told and left out. What the
# peers say on standard error is told once, after the tables.
peer() {
  local out
  if out=$(pinned "$@" 2>>"$notes"); then
    echo "$out" | awk 'NF == 3 && ($1 == "logic" || $1 == "render")'
  else
    say "failed: $*"
  fi
}

run_engine() {
  case "$1" in
    pawplay)
      bench_rows logic "^BM_StressBouncers/($(join "${logic_n[@]}"))\$"
      bench_rows render "^BM_RenderBouncers/($(join "${render_n[@]}"))\$"
      local i
      for ((i = 0; i < ${#engine_figures[@]}; ++i)); do
        bench_rows engine "^${engine_figures[$i]%%|*}\$" "$i"
      done
      ;;
    love)
      [ ${#love_logic[@]} -gt 0 ] && peer "${love_logic[@]}" logic "${logic_n[@]}"
      [ ${#love_render[@]} -gt 0 ] && peer "${love_render[@]}" render "${render_n[@]}"
      ;;
    pygame)
      [ -n "$python" ] && peer "$python" "$here/bounce_pygame.py" logic "${logic_n[@]}" \
        render "${render_n[@]}"
      ;;
    c) peer "$root/build/peers/bounce" logic "${logic_n[@]}" render "${render_n[@]}" ;;
  esac
  return 0
}

engines=(pawplay love pygame c)
say "pinned to CPUs $cores ($ncores cores)"
for ((r = 1; r <= runs; ++r)); do
  # Each round starts with the next engine, so that each goes first in turn.
  order=()
  for ((e = 0; e < ${#engines[@]}; ++e)); do
    order+=("${engines[$(((r - 1 + e) % ${#engines[@]}))]}")
  done
  say "round $r of $runs: ${order[*]}"
  for e in "${order[@]}"; do
    run_engine "$e" | awk -v r="$r" -v e="$e" '{ print r, e, $0 }' >>"$results"
  done
done

# ---- tables -----------------------------------------------------------------

# "min median max" of the numbers on standard input, or "- - -".
spread() {
  sort -g | awk '{ v[NR] = $1 }
    END {
      if (NR == 0) { print "- - -"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      print v[1], m, v[NR]
    }'
}
figures() { awk -v e="$1" -v f="$2" -v n="$3" '$2 == e && $3 == f && $4 == n { print $5 }' "$results"; }
# Pawplay's time over the peer's, round by round.
ratios() {
  awk -v e="$1" -v f="$2" -v n="$3" '
    $3 == f && $4 == n && $2 == "pawplay" { ours[$1] = $5 }
    $3 == f && $4 == n && $2 == e { theirs[$1] = $5 }
    END { for (r in ours) if ((r in theirs) && theirs[r] > 0) print ours[r] / theirs[r] }' "$results"
}
cell() { awk -v a="$1" -v b="$2" -v c="$3" -v fmt="$4" 'BEGIN {
  if (a == "-") { print "-"; exit }
  printf fmt "/" fmt "/" fmt "\n", a, b, c }'; }

table() {
  local figure="$1" title="$2"
  shift 2
  echo
  echo "$title"
  echo "ms per frame, min/median/max of $runs rounds; Pawplay/peer per round, min/median/max"
  echo "(above 1: Pawplay is slower)"
  printf "%6s %-23s %-23s %-23s %-23s\n" N Pawplay LOVE pygame "plain C"
  for n in "$@"; do
    local row=() e
    for e in pawplay love pygame c; do
      # shellcheck disable=SC2046 # three words
      row+=("$(cell $(figures "$e" "$figure" "$n" | spread) %.4f)")
    done
    printf "%6d %-23s %-23s %-23s %-23s\n" "$n" "${row[@]}"
    row=("")
    for e in love pygame c; do
      # shellcheck disable=SC2046 # three words
      row+=("$(cell $(ratios "$e" "$figure" "$n" | spread) %.2f)")
    done
    printf "%6s %-23s %-23s %-23s %-23s\n" "ratio" "${row[@]}"
  done
}

table logic "Logic (headless, no drawing)" "${logic_n[@]}"
table render "Rendering: clear, N rotated 16x16 sprites, present" "${render_n[@]}"
echo "  Pawplay and plain C draw with SDL's software renderer on one core."
echo "  pygame turns each sprite with transform.rotate, the turns made once a degree and kept."
if [ ${#love_render[@]} -gt 0 ]; then
  echo "  LOVE draws through OpenGL. Without a GPU that is Mesa's llvmpipe, a software"
  echo "  rasteriser that draws on threads: here it had the $ncores core(s) of CPUs $cores, and its"
  echo "  figure follows how many it gets. It measures this machine's CPUs, not LOVE on a tablet."
fi

echo
echo "Engine figures no peer runs: ms per frame, min/median/max of $runs rounds"
for ((i = 0; i < ${#engine_figures[@]}; ++i)); do
  # shellcheck disable=SC2046 # three words
  printf "%-28s %s\n" "$(cell $(figures pawplay engine "$i" | spread) %.4f)" "${engine_figures[$i]#*|}"
done
# The walls room against the 4-wall room, and the crowd per meeting, round by round.
walls_ratio=$(awk '$2 == "pawplay" && $3 == "engine" && $4 == 4 { a[$1] = $5 }
  $2 == "pawplay" && $3 == "engine" && $4 == 5 { b[$1] = $5 }
  END { for (r in a) if ((r in b) && a[r] > 0) print b[r] / a[r] }' "$results" | spread)
# shellcheck disable=SC2086 # three words
echo "1004 walls over 4 walls, per round: $(cell $walls_ratio %.2f)"
# The packed crowd's meetings grow with the square of its number: what must
# stay flat from 200 to 800 is the time a meeting takes.
for i in 1 2 3; do
  per=$(awk -v i="$i" '$2 == "pawplay" && $3 == "engine" && $4 == i && $6 > 0 { print $5 * 1e6 / $6 }' \
    "$results" | spread)
  meetings=$(awk -v i="$i" '$2 == "pawplay" && $3 == "engine" && $4 == i { print $6 }' "$results" |
    spread | cut -d' ' -f2)
  # shellcheck disable=SC2086 # three words
  printf "packed crowd of %s: %s ns a meeting, %s meetings a frame\n" \
    "${engine_figures[$i]##*, }" "$(cell $per %.1f)" "$meetings"
done
if [ -s "$notes" ]; then
  echo
  sort -u "$notes"
fi
