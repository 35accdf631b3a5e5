#!/usr/bin/env bash
# Four players who toggle their corner keys at random play whole football
# matches, headless; the positions trace tells how often the ball's centre
# lay inside one of the four corner key squares during play, and the end of
# the trace how many goals fell.
#
#   tools/football-corners.sh BINARY [--matches N]
#
# Each match starts on the football menu, taps the four-player choice and
# plays from the kick-off to the final whistle. Prints one line a match and
# the share over all of them.
set -euo pipefail

[ $# -ge 1 ] || { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
bin=$1
shift
matches=20
while [ $# -gt 0 ]; do
  case "$1" in
    --matches) matches="${2:?--matches needs a count}"; shift 2 ;;
    *) echo "football-corners.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x "$bin" ] || { echo "football-corners.sh: $bin is not a program" >&2; exit 2; }
command -v jq >/dev/null || { echo "football-corners.sh: needs jq" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The room starts in frame 2; kick-off 30 frames later, the whistle
# 118 seconds and 2 frames after that.
start=2 kickoff=32 whistle=$((32 + 118 * 30 + 2)) frames=$((32 + 118 * 30 + 40))
total_under=0 total_frames=0 total_goals=0 goalless=0
for ((m = 1; m <= matches; m++)); do
  # The tap on the four-player choice, then each key toggled now and then.
  awk -v seed="$m" -v from="$kickoff" -v to="$frames" 'BEGIN {
    srand(seed); print "1 down 0 694 400"; print "2 up 0"
    split("U I O P", keys, " ")
    for (f = from; f <= to; f++)
      for (k = 1; k <= 4; k++)
        if (rand() < 0.06) { held[k] = !held[k]; print f, "key", keys[k], held[k] ? "down" : "up" }
  }' >"$work/in.txt"
  "$bin" --headless --room rmFootballMenu --frames "$frames" --seed "$m" --save-dir "$work" \
    --input "$work/in.txt" --trace "$work/trace.json" --trace-positions 1
  read -r under sampled goals < <(jq -rs --argjson from "$kickoff" --argjson to "$whistle" '
    def inkey: (.x < 240 or .x > 784) and (.y < 240 or .y > 528);
    [.[] | select(.event == "positions" and .frame >= $from and .frame < $to)
         | .instances[] | select(.kind == "objFootballPixel")] as $ball
    | [($ball | map(select(inkey)) | length), ($ball | length),
       (.[-1].globals.p1score + .[-1].globals.p2score)] | @tsv' "$work/trace.json")
  printf 'match %2d: %4d goals, ball under a key in %4d of %d frames\n' "$m" "$goals" "$under" "$sampled"
  total_under=$((total_under + under)) total_frames=$((total_frames + sampled))
  total_goals=$((total_goals + goals))
  [ "$goals" -gt 0 ] || goalless=$((goalless + 1))
done
awk -v u="$total_under" -v f="$total_frames" -v g="$total_goals" -v z="$goalless" -v n="$matches" \
  'BEGIN { printf "%d matches, %d goals, %d without a goal; ball under a key in %.2f %% of the frames\n", n, g, z, 100 * u / f }'
