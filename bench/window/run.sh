#!/usr/bin/env bash
# The game in a window against a bare SDL window (bare.c) on the same X
# server and renderer: memory on the select screen, launch to first frame, and
# the CPU a resting window costs. Each figure is the median of the runs.
#
#   bench/window/run.sh [--runs K] [--cpu-seconds S] [--game BINARY] [--only WHAT]
#                       [--rooms "ROOM ..."] [--renderers "software opengl"]
#
# --runs K         runs of each figure (5)
# --cpu-seconds S  how long the CPU is counted, after 3 s of settling (10)
# --game BINARY    the game to measure (build/release/pawplay, built when missing)
# --only WHAT      one of: memory, start, cpu, rooms (all of them but rooms)
# --rooms LIST     the rooms whose resting CPU is counted (rmSelect)
# --renderers LIST the renderers the CPU is counted on (software opengl)
#
# Every program draws into one Xvfb server started here (1024x768x24).
# - memory: VmRSS of /proc/PID/status after 6 s on the select screen, with
#   SDL's dummy audio driver (so the sound is mixed and its samples are made);
# - start: the "first frame" figure each prints (process start to the return of
#   the first present) for a plain launch, with the dummy audio driver
#   ("device") and with a driver name that does not exist ("no device": SDL
#   then has no device to open, as on a machine without a sound card), and
#   for a start straight on the select screen (its backdrop is the costliest);
#   Each launch's figure is also printed against the bare window's launch
#   of the same round, with the largest of those differences;
# - cpu: utime + stime from /proc/PID/stat over S seconds, in cores, with
#   SDL_RENDER_DRIVER=software and with SDL_RENDER_DRIVER=opengl (Mesa's
#   llvmpipe under Xvfb, where the game left to itself takes the software
#   renderer), the bare window presenting 30 frames a second; the game is
#   started in each room of --rooms and left untouched; a room that leaves
#   by itself while it is counted (rmCatParty goes on to the select screen
#   10 s after it starts) is counted while it is on screen (3 to 9.5 s after
#   the launch, printed with its seconds) and, apart, over the rest of the
#   counted time, which holds the change of room: the next room's art made
#   ahead and its frames, with the CPU-seconds this costs over the bare
#   window in the same time; the whole counted time is printed as well;
# - rooms (only when asked for): the memory figure in every room of the game,
#   each started straight with --room, on the software renderer and with
#   SDL_RENDER_DRIVER=opengl, against the bare window on the same renderer.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
runs=5
cpu_seconds=10
game=""
only=""
cpu_rooms="rmSelect"
cpu_renderers="software opengl"

while [ $# -gt 0 ]; do
  case "$1" in
    --runs | --cpu-seconds | --game | --only | --rooms | --renderers)
      [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 2; }
      case "$1" in
        --runs) runs="$2" ;;
        --cpu-seconds) cpu_seconds="$2" ;;
        --game) game="$2" ;;
        --only) only="$2" ;;
        --rooms) cpu_rooms="$2" ;;
        --renderers) cpu_renderers="$2" ;;
      esac
      shift
      ;;
    -h | --help) sed -n '2,39p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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
diffs() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-") print "-"; else printf "%+.3f\n", a - b }'; }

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

# Rooms that leave by their own timer, and when (seconds after they start).
declare -A leaves_after=([rmCatParty]=10)
settle=3
# A room that leaves by itself is counted on screen until half a second
# before it leaves (the launch itself takes a few tenths).
own_seconds() {
  local leave="${leaves_after[$1]:-}"
  [ -z "$leave" ] || awk -v l="$leave" -v s="$settle" -v c="$cpu_seconds" \
    'BEGIN { o = l - 0.5 - s; if (o >= 1 && o < c) print o }'
}

cpu() {
  local who="$1" renderer="$2" room="$3"
  shift 3
  local pid a b mid hz own
  hz=$(getconf CLK_TCK)
  own=$(own_seconds "$room")
  pid=$(SDL_RENDER_DRIVER="$renderer" SDL_AUDIODRIVER=dummy launch "$@")
  sleep "$settle"
  a=$(ticks "$pid")
  if [ -n "$own" ]; then
    sleep "$own"
    mid=$(ticks "$pid")
    sleep "$(awk -v c="$cpu_seconds" -v o="$own" 'BEGIN { print c - o }')"
  else
    sleep "$cpu_seconds"
  fi
  b=$(ticks "$pid")
  stop "$pid"
  awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$cpu_seconds" 'BEGIN { printf "%.3f\n", (b - a) / hz / s }' \
    >>"$work/cpu-$who-$renderer-$room"
  if [ -n "$own" ]; then
    awk -v a="$a" -v b="$mid" -v hz="$hz" -v s="$own" 'BEGIN { printf "%.3f\n", (b - a) / hz / s }' \
      >>"$work/cpu-own-$who-$renderer-$room"
    awk -v a="$mid" -v b="$b" -v hz="$hz" -v s="$cpu_seconds" -v o="$own" \
      'BEGIN { printf "%.3f\n", (b - a) / hz / (s - o) }' >>"$work/cpu-after-$who-$renderer-$room"
  fi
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
    for renderer in software opengl; do
      memory "bare-$renderer" "$bare" --frames 100000 --audio
      for room in "${rooms[@]}"; do
        memory "$room-$renderer" "$game" --room "$room" --save-dir "$save"
      done
    done
    renderer=""
  fi
  if [ -z "$only" ] || [ "$only" = cpu ]; then
    for renderer in $cpu_renderers; do
      for room in $cpu_rooms; do
        cpu game "$renderer" "$room" "$game" --room "$room" --save-dir "$save"
      done
      cpu bare "$renderer" bare "$bare" --frames 100000 --audio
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
  for audio in dummy none select; do
    [ -f "$work/start-game-$audio" ] || continue
    paste -d ' ' "$work/start-game-$audio" "$work/start-bare-$audio" |
      awk -v what="$audio" '{ d = $1 - $2; printf "%s%+.1f", (NR > 1 ? " " : ""), d
        if (NR == 1 || d > most) most = d }
        END { printf "   (launches, %s: game - bare, ms; largest %+.1f)\n", what, most }'
  done
fi
if [ -z "$only" ] || [ "$only" = cpu ]; then
  for renderer in $cpu_renderers; do
    b=$(m "cpu-bare-$renderer-bare")
    for room in $cpu_rooms; do
      g=$(m "cpu-game-$renderer-$room")
      row "cpu at rest, cores ($renderer, $room)" "$g" "$b" "$(diffs "$g" "$b")"
      own=$(own_seconds "$room")
      [ -n "$own" ] || continue
      g=$(m "cpu-own-game-$renderer-$room")
      row "  its own frames (${own} s)" "$g" "$b" "$(diffs "$g" "$b")"
      g=$(m "cpu-after-game-$renderer-$room")
      rest=$(awk -v c="$cpu_seconds" -v o="$own" 'BEGIN { print c - o }')
      row "  after it leaves (${rest} s)" "$g" "$b" "$(diffs "$g" "$b")"
      awk -v g="$g" -v b="$b" -v r="$rest" -v room="$room" 'BEGIN { if (g != "-" && b != "-")
        printf "  (%s: the change of room and %s s of the next room, %+.3f CPU-seconds over the bare window)\n",
          room, r, (g - b) * r }'
    done
  done
fi
if [ "$only" = rooms ]; then
  echo
  printf "%-18s %10s %10s %10s %10s\n" "memory, MB" software "over bare" gl "over bare"
  bs=$(m mem-bare-software) bg=$(m mem-bare-opengl)
  printf "%-18s %10s %10s %10s %10s\n" "bare window" "$bs" "" "$bg" ""
  for room in "${rooms[@]}"; do
    s=$(m "mem-$room-software") g=$(m "mem-$room-opengl")
    printf "%-18s %10s %10s %10s %10s\n" "$room" "$s" "$(diffs "$s" "$bs")" "$g" "$(diffs "$g" "$bg")"
  done
fi
if [ -s "$work/notes" ]; then
  echo
  sort -u "$work/notes" | head -20
fi
