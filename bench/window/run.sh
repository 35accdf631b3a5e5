#!/usr/bin/env bash
# The game in a window against a bare SDL window (bare.c) on the same X
# server and renderer: memory on the select screen, launch to first frame, and
# the CPU a resting window costs. Each figure is the median of the runs.
#
#   bench/window/run.sh [--runs K] [--cpu-seconds S] [--game BINARY] [--only WHAT]
#
# --runs K         runs of each figure (5)
# --cpu-seconds S  how long the CPU is counted, after 3 s of settling (10)
# --game BINARY    the game to measure (build/release/pawplay, built when missing)
# --only WHAT      one of: memory, start, cpu, rooms (all of them but rooms)
#
# Every program draws into one Xvfb server started here (1024x768x24).
# - memory: VmRSS of /proc/PID/status after 6 s on the select screen, with
#   SDL's dummy audio driver (so the sound is mixed and its samples are made);
# - start: the "first frame" figure each prints (process start to the return of
#   the first present) for a plain launch, with the dummy audio driver
#   ("device") and with a driver name that does not exist ("no device": SDL
#   then has no device to open, as on a machine without a sound card), and
#   for a start straight on the select screen (its backdrop is the costliest);
# - cpu: utime + stime from /proc/PID/stat over S seconds, in cores, with
#   SDL_RENDER_DRIVER=software and with the default (OpenGL; Mesa's llvmpipe
#   under Xvfb), the bare window presenting 30 frames a second;
# - rooms (only when asked for): the memory figure in every room of the game,
#   each started straight with --room, on the software renderer and on the
#   default one, against the bare window on the same renderer.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
runs=5
cpu_seconds=10
game=""
only=""

while [ $# -gt 0 ]; do
  case "$1" in
    --runs | --cpu-seconds | --game | --only)
      [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 2; }
      case "$1" in
        --runs) runs="$2" ;;
        --cpu-seconds) cpu_seconds="$2" ;;
        --game) game="$2" ;;
        --only) only="$2" ;;
      esac
      shift
      ;;
    -h | --help) sed -n '2,26p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: --runs takes a positive count" >&2; exit 2; }
[[ "$cpu_seconds" =~ ^[1-9][0-9]*$ ]] ||
  { echo "run.sh: --cpu-seconds takes a positive count" >&2; exit 2; }
case "$only" in "" | memory | start | cpu | rooms) ;; *)
  echo "run.sh: --only takes memory, start, cpu or rooms" >&2; exit 2 ;;
esac

say() { echo "run.sh: $*" >&2; }
command -v Xvfb >/dev/null || { say "needs Xvfb (apt-get install xvfb)"; exit 1; }

if [ -z "$game" ]; then
  game="$root/build/release/pawplay"
  if [ ! -x "$game" ]; then
    say "building the game (build/release)"
    cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build/release" --target pawplay -j8 >/dev/null
  fi
fi
[ -x "$game" ] || { say "no game at $game"; exit 1; }
bare="$root/build/window/bare"
mkdir -p "$root/build/window"
# shellcheck disable=SC2046 # pkg-config prints several words
cc -std=c11 -O2 -Wall -Wextra -Wpedantic -Werror "$root/bench/window/bare.c" -o "$bare" \
  $(pkg-config --cflags --libs sdl2)

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { say "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work"
save="$work/save"
mkdir -p "$save"

median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
row() { printf "%-34s %10s %10s %10s\n" "$@"; }
diffs() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-") print "-"; else printf "%+.2f\n", a - b }'; }

game_cmd=("$game" --room rmSelect --save-dir "$save")

# Starts a program in the background, waits `settle` seconds, prints its pid.
launch() {
  "$@" >/dev/null 2>>"$work/notes" &
  echo $!
}
stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

memory() {
  local who="$1"
  shift
  local pid
  pid=$(SDL_RENDER_DRIVER="${renderer:-}" SDL_AUDIODRIVER=dummy launch "$@")
  sleep 6
  awk '/^VmRSS:/ { printf "%.1f\n", $2 / 1024 }' "/proc/$pid/status" >>"$work/mem-$who"
  stop "$pid"
}

start() {
  local who="$1" audio="$2"
  shift 2
  local driver="$audio"
  [ "$audio" = select ] && driver=dummy
  # The game's per-room lines ("stats: room ...: first frame ...") time a
  # room's first frame, not the launch: only the launch line counts.
  SDL_AUDIODRIVER="$driver" "$@" 2>&1 | grep -v '^stats: room ' |
    sed -n 's/.*first frame \([0-9.]*\) ms.*/\1/p' | head -1 >>"$work/start-$who-$audio"
}

cpu() {
  local who="$1" renderer="$2"
  shift 2
  local pid a b hz
  hz=$(getconf CLK_TCK)
  pid=$(SDL_RENDER_DRIVER="$renderer" SDL_AUDIODRIVER=dummy launch "$@")
  sleep 3
  a=$(ticks "$pid")
  sleep "$cpu_seconds"
  b=$(ticks "$pid")
  stop "$pid"
  awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$cpu_seconds" 'BEGIN { printf "%.3f\n", (b - a) / hz / s }' \
    >>"$work/cpu-$who-${renderer:-gl}"
}

rooms=()
if [ "$only" = rooms ]; then
  # The rooms in the game's order, as its help lists them.
  mapfile -t rooms < <("$game" --help 2>&1 | grep -o 'rm[A-Za-z0-9]*' | awk '!seen[$0]++')
  [ ${#rooms[@]} -gt 0 ] || { say "the game's --help names no rooms"; exit 1; }
fi

for ((r = 1; r <= runs; ++r)); do
  say "round $r of $runs"
  if [ -z "$only" ] || [ "$only" = memory ]; then
    memory game "${game_cmd[@]}"
    memory bare "$bare" --frames 100000 --audio
  fi
  if [ -z "$only" ] || [ "$only" = start ]; then
    for audio in dummy none; do
      start game "$audio" "$game" --save-dir "$save" --frames 1 --stats
      start bare "$audio" "$bare" --frames 1 --audio
    done
    start game select "${game_cmd[@]}" --frames 1 --stats
    start bare select "$bare" --frames 1 --audio
  fi
  if [ "$only" = rooms ]; then
    for renderer in software ""; do
      memory "bare-${renderer:-gl}" "$bare" --frames 100000 --audio
      for room in "${rooms[@]}"; do
        memory "$room-${renderer:-gl}" "$game" --room "$room" --save-dir "$save"
      done
    done
    renderer=""
  fi
  if [ -z "$only" ] || [ "$only" = cpu ]; then
    for renderer in software ""; do
      cpu game "$renderer" "${game_cmd[@]}"
      cpu bare "$renderer" "$bare" --frames 100000 --audio
    done
  fi
done

m() { if [ -f "$work/$1" ]; then median <"$work/$1"; else echo "-"; fi; }
echo
echo "medians of $runs runs                   game       bare  game-bare"
if [ -z "$only" ] || [ "$only" = memory ]; then
  g=$(m mem-game) b=$(m mem-bare)
  row "memory on the select screen, MB" "$g" "$b" "$(diffs "$g" "$b")"
fi
if [ -z "$only" ] || [ "$only" = start ]; then
  for audio in dummy none select; do
    label="first frame, ms (audio device)"
    [ "$audio" = none ] && label="first frame, ms (no audio device)"
    [ "$audio" = select ] && label="first frame, ms (--room rmSelect)"
    g=$(m "start-game-$audio") b=$(m "start-bare-$audio")
    row "$label" "$g" "$b" "$(diffs "$g" "$b")"
  done
fi
if [ -z "$only" ] || [ "$only" = cpu ]; then
  for renderer in software gl; do
    g=$(m "cpu-game-$renderer") b=$(m "cpu-bare-$renderer")
    row "cpu at rest, cores ($renderer)" "$g" "$b" "$(diffs "$g" "$b")"
  done
fi
if [ "$only" = rooms ]; then
  echo
  printf "%-18s %10s %10s %10s %10s\n" "memory, MB" software "over bare" gl "over bare"
  bs=$(m mem-bare-software) bg=$(m mem-bare-gl)
  printf "%-18s %10s %10s %10s %10s\n" "bare window" "$bs" "" "$bg" ""
  for room in "${rooms[@]}"; do
    s=$(m "mem-$room-software") g=$(m "mem-$room-gl")
    printf "%-18s %10s %10s %10s %10s\n" "$room" "$s" "$(diffs "$s" "$bs")" "$g" "$(diffs "$g" "$bg")"
  done
fi
if [ -s "$work/notes" ]; then
  echo
  sort -u "$work/notes" | head -20
fi
