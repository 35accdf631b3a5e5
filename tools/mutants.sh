#!/usr/bin/env bash
# Faults the tests must catch. Each fault below is put by hand into a scratch
# copy of the tree (the working tree as it stands, build folders left out);
# the copy is built and the tests that guard that rule are run. A fault is
# "caught" when those tests fail, "missed" when they pass. The suite does not
# run this script; rerun it after changing the tests or the code they guard.
#
#   tools/mutants.sh [--tests-from REV] [--jobs N] [--keep] [WORD]
#
#   --tests-from REV  use the tests/ folder of that revision instead (to see
#                     which faults older tests let through)
#   --jobs N          build jobs (default 4)
#   --keep            keep the scratch folder (its build makes a rerun quick)
#   WORD              only the faults whose name contains WORD
#
# Exit status: 0 when every fault applied was caught, 1 when one was missed,
# 2 when the untouched copy does not build or its tests do not pass.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tests_from="" jobs=4 keep=0 only=""
while [ $# -gt 0 ]; do
    case "$1" in
    --tests-from) tests_from=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) sed -n '2,17p' "$0"; exit 0 ;;
    *) only=$1; shift ;;
    esac
done

# name ~ file ~ sed expression ~ tests (a GoogleTest filter)
faults=(
    "an unpressed gnome's wait drawn from 60 to 120 frames instead of 60 to 180~src/party/whack.h~s/{\"objGnome\", \"sprGnome\", true, 60, 180}/{\"objGnome\", \"sprGnome\", true, 60, 120}/~Whack.*"
    "an unpressed bomb's wait drawn from 60 to 180 frames instead of 60 to 120~src/party/whack.h~s/{\"objBomb\", \"sprBomb\", false, 60, 120}/{\"objBomb\", \"sprBomb\", false, 60, 180}/~Whack.*"
    "the wait after a press drawn from 60 to 90 frames instead of 40 to 90~src/party/whack.cpp~s/kAfterPressLo = 40,/kAfterPressLo = 60,/~Whack.*"
    "three bombs in five instead of two~src/party/whack.cpp~s/choose({0, 0, 1, 1, 1}) == 0/choose({0, 0, 1, 1, 1}) == 1/~Whack.*"
    "only figure 1 shows its pressed frame~src/party/whack.cpp~s/^    imageIndex = 1;\$/    if constexpr (N == 0) imageIndex = 1;/~Whack.*"
    "figure 2 shows its pressed frame 8 frames instead of 3~src/party/whack.h~s/&Globals::p2score, 3,/\\&Globals::p2score, 8,/~Whack.*"
    "figure 3 stands in a three-player game~src/party/whack.h~s/{\"objZplayer3\", rt::Key::O, 4,/{\"objZplayer3\", rt::Key::O, 3,/~Whack.*"
    "figure 3 jumps towards the bottom-left corner at its win~src/party/whack.h~s/-150, -150, \"pathWin3\"/-150, 150, \"pathWin3\"/~Whack.*"
    "figure 4's sign stands in the upper half~src/party/whack.h~s/712, 484, 3}/712, 284, 3}/~Whack.*"
    "the gnome's hit sound plays at priority 1~src/party/whack.cpp~s/play(\"sfxGnomeHit\", false, 2)/play(\"sfxGnomeHit\", false, 1)/~Whack.*"
    "player 2's key lies in the top-left corner~src/party/corner_keys.h~/rt::Key::I,/{n;s/{784, 0, 1024, 240}/{0, 0, 240, 240}/}~CornerKeys.*"
    "player 4's score is drawn light green~src/party/corner_keys.h~s/{0, 128, 0}}/{0, 255, 0}}/~CornerKeys.*"
    "a timer fires a frame late when another timer of its instance was set in that frame before the timer phase~src/runtime/world.cpp~s/if (t <= 0 || timers.setIn(i, now)) continue;/if (t <= 0 || timers.setFrame_ == now) continue;/~TimerTest.*"
    "the window does not redraw a sprite that only fades~src/runtime/sdl/frame_diff.cpp~s/a.tint == b.tint && a.alpha == b.alpha;/a.tint == b.tint;/~FrameDamage.*:FrameRecorder.*"
    "the window does not redraw a box that only fades~src/runtime/sdl/frame_diff.cpp~s/colour == o.colour && alpha == o.alpha &&/colour == o.colour \\&\\&/~FrameDamage.*:FrameRecorder.*"
    "--seed 12x is taken as seed 12~src/runtime/numbers.h~s/if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return false;/if (s.empty() || ec != std::errc()) return false;/~CliRefusals.*"
    "the record's seed line says 0 when the run drew its own seed~src/runtime/engine.cpp~s/\"# seed %llu\\\\n\", static_cast<unsigned long long>(seed)/\"# seed %llu\\\\n\", static_cast<unsigned long long>(opt.seed.value_or(0))/~RecordReplay.*"
)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pawplay-mutants.XXXXXX")
[ "$keep" = 1 ] || trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
mkdir -p "$tree"
tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -
if [ -n "$tests_from" ]; then
    rm -rf "$tree/tests"
    git -C "$root" archive "$tests_from" tests | tar -C "$tree" -xf -
fi
build=$scratch/build

compile() {
    cmake --build "$build" -j"$jobs" --target pawplay_tests pawplay >"$scratch/build.log" 2>&1
}
run_tests() { # filter
    (cd "$build" && SDL_AUDIODRIVER=dummy timeout 900 ./pawplay_tests --gtest_filter="$1") \
        >"$scratch/test.log" 2>&1
}

echo "scratch copy: $scratch${tests_from:+ (tests of $tests_from)}"
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAWPLAY_SANITIZE=ON \
    -DPAWPLAY_TESTS=ON >"$scratch/configure.log" 2>&1
if ! compile; then
    echo "the untouched copy does not build; see $scratch/build.log"
    trap - EXIT
    exit 2
fi
filters=$(for f in "${faults[@]}"; do echo "${f##*~}"; done | sort -u | paste -sd:)
if ! run_tests "$filters"; then
    echo "the untouched copy fails its own tests; see $scratch/test.log"
    trap - EXIT
    exit 2
fi

caught=0 missed=0 skipped=0
for f in "${faults[@]}"; do
    IFS='~' read -r name file expr filter <<<"$f"
    case "$name" in *"$only"*) ;; *) continue ;; esac
    cp -p "$tree/$file" "$scratch/saved"
    sed -i -e "$expr" "$tree/$file"
    if cmp -s "$tree/$file" "$scratch/saved"; then
        echo "NOT APPLIED  $name ($file has changed; update the fault)"
        skipped=$((skipped + 1))
    elif ! compile; then
        echo "NO BUILD     $name (see the build log)"
        cp "$scratch/build.log" "$scratch/build-$((caught + missed + skipped)).log"
        skipped=$((skipped + 1))
    elif run_tests "$filter"; then
        echo "MISSED       $name [$filter]"
        missed=$((missed + 1))
    else
        failing=$(grep -o '^\[  FAILED  \] [A-Za-z0-9_/]*\.[A-Za-z0-9_./]*' "$scratch/test.log" | sort -u |
            sed 's/^\[  FAILED  \] //' | paste -sd' ' || true)
        echo "caught       $name: ${failing:-the tests did not finish}"
        caught=$((caught + 1))
    fi
    cp -p "$scratch/saved" "$tree/$file"
    touch "$tree/$file"
done
echo "$caught caught, $missed missed, $skipped not tried"
[ "$missed" = 0 ]
