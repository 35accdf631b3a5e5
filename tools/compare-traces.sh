#!/usr/bin/env bash
# Plays the same random paws and corner keys through two builds of the game,
# headless, and compares their traces (texts included) byte for byte: a
# change meant to keep the game frame-exact (a faster engine, say) must leave
# every trace as it was.
#
#   tools/compare-traces.sh OLD_BINARY NEW_BINARY [--frames N]
#
# One run from the intro through whatever rooms the paws reach, then one
# starting in each room. Prints the runs that differ and exits 1 when any
# does; 0 when all are the same.
set -euo pipefail

[ $# -ge 2 ] || { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
old=$1 new=$2
shift 2
frames=12000
while [ $# -gt 0 ]; do
  case "$1" in
    --frames) frames="${2:?--frames needs a count}"; shift 2 ;;
    *) echo "compare-traces.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
for b in "$old" "$new"; do [ -x "$b" ] || { echo "compare-traces.sh: $b is not a program" >&2; exit 2; }; done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Paws that land and lift at random, and the corner keys now and then.
awk -v n="$((frames * 5))" 'BEGIN {
  srand(9)
  for (f = 1; f < n; f += 1 + int(rand() * 6)) {
    if (rand() < 0.2) {
      printf "%d key %s %s\n", f, substr("UIOP", 1 + int(rand() * 4), 1), rand() < 0.5 ? "down" : "up"
      continue
    }
    p = int(rand() * 3)
    printf "%d down %d %.3f %.3f\n", f, p, rand() * 1024, rand() * 768
    printf "%d up %d\n", f + 1 + int(rand() * 4), p
  }
}' | sort -n -s -k1,1 >"$work/paws.txt"

# The rooms, from the room order's table.
rooms=$(grep -o 'X(rm[A-Za-z0-9_]*' "$(dirname "$0")/../src/shell/rooms.h" | cut -c3- | tr '\n' ' ')

run() {
  local bin=$1 out=$2 name=$3
  shift 3
  mkdir -p "$work/save-$out-$name"
  "$bin" --headless --save-dir "$work/save-$out-$name" --input "$work/paws.txt" \
    --trace "$work/$out-$name.jsonl" --trace-text "$@" >/dev/null 2>&1 || true
}

differ=0
check() {
  local name=$1
  shift
  run "$old" old "$name" "$@" &
  run "$new" new "$name" "$@" &
  wait
  if [ ! -s "$work/old-$name.jsonl" ] || ! cmp -s "$work/old-$name.jsonl" "$work/new-$name.jsonl"; then
    echo "differs: $name ($*)"
    differ=1
  fi
}

check intro --frames "$((frames * 5))" --seed 9
for r in $rooms; do check "$r" --room "$r" --frames "$frames" --seed 5; done
[ "$differ" -eq 0 ] && echo "every trace is the same"
exit "$differ"
