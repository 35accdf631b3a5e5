#!/usr/bin/env bash
# A tour through every room the select screen leads to (tour.py's route: 21
# rooms, 38 room changes), played by an input script in a window on one Xvfb
# screen (1024x768x24): the renderer the game runs on, and its slowest frames.
#
#   bench/window/tour.sh [--runs K] [--game BINARY] [--renderer WHICH]
#
# --runs K          tours to play (3)
# --game BINARY     the game to measure (build/release/pawplay, built when missing)
# --renderer WHICH  passed to the game: auto (its own choice), gl or software (auto)
#
# The route is first played headless and its rooms checked against tour.py's
# list, so a tour that lost its way is not measured. Each window run prints
# the game's --stats lines: which renderer runs and why; every frame shown,
# the slowest (from taking in the input to the picture on screen) and how
# many took over 40 ms; and, per room entered, its first frames.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
runs=3
game=""
renderer=auto
while [ $# -gt 0 ]; do
  case "$1" in
    --runs | --game | --renderer)
      [ $# -ge 2 ] || { echo "tour.sh: $1 needs a value" >&2; exit 2; }
      case "$1" in
        --runs) runs="$2" ;;
        --game) game="$2" ;;
        --renderer) renderer="$2" ;;
      esac
      shift
      ;;
    -h | --help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "tour.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "tour.sh: --runs takes a positive count" >&2; exit 2; }

say() { echo "tour.sh: $*" >&2; }
command -v Xvfb >/dev/null || { say "needs Xvfb (apt-get install xvfb)"; exit 1; }
if [ -z "$game" ]; then
  game="$root/build/release/pawplay"
  if [ ! -x "$game" ]; then
    say "building the game (build/release)"
    cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build/release" --target pawplay -j3 >/dev/null
  fi
fi
[ -x "$game" ] || { say "no game at $game"; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

python3 "$root/bench/window/tour.py" >"$work/tour.txt"
python3 "$root/bench/window/tour.py" --rooms >"$work/want.txt"
frames=$(sed -n 's/^# last frame \([0-9]*\)$/\1/p' "$work/tour.txt")
# Every defence level open, as after winning them.
fresh_save() {
  rm -rf "$work/save"
  mkdir -p "$work/save"
  printf '[buttons]\nlvl2 = 1\nlvl3 = 1\nlvl4 = 1\nlvl5 = 1\n' >"$work/save/level.ini"
}

fresh_save
"$game" --headless --frames "$frames" --input "$work/tour.txt" --save-dir "$work/save" --seed 1 \
  --trace "$work/trace.jsonl"
sed -n 's/.*"event":"room".*"room":"\([A-Za-z0-9]*\)".*/\1/p' "$work/trace.jsonl" >"$work/got.txt"
if ! diff -q "$work/want.txt" "$work/got.txt" >/dev/null; then
  say "the tour lost its way headless (rooms entered, wanted and got):"
  diff "$work/want.txt" "$work/got.txt" >&2 || true
  exit 1
fi
say "route checked headless: $(wc -l <"$work/want.txt") rooms, $frames frames"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { say "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work"

for ((r = 1; r <= runs; ++r)); do
  fresh_save
  echo "tour $r of $runs (--renderer $renderer)"
  SDL_AUDIODRIVER=dummy "$game" --frames "$frames" --input "$work/tour.txt" \
    --save-dir "$work/save" --seed 1 --stats --renderer "$renderer" 2>"$work/stats.txt" >/dev/null
  grep -E '^stats: (renderer|frames shown)' "$work/stats.txt"
  # The slowest first frames of the rooms entered.
  grep '^stats: room ' "$work/stats.txt" |
    sed 's/^stats: room \([A-Za-z0-9]*\): .*slowest \([0-9.]*\) ms.*/\2 \1/' |
    sort -gr | head -3 | awk '{ printf "  slowest of a room'"'"'s first frames: %s ms (%s)\n", $1, $2 }'
done
