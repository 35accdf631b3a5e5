#!/usr/bin/env bash
# Builds the fuzz targets (clang and libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each over its seed
# corpus in tests/fuzz/corpus/TARGET. The inputs a run finds go to a scratch
# corpus, build/fuzz/corpus/TARGET, never into the sources; a failing input
# is written to build/fuzz/artifacts/.
#
#   tools/fuzz.sh                          a quick check: a fixed number of inputs per
#                                          target from a fresh scratch corpus
#   tools/fuzz.sh --time SECONDS [TARGET…] each target (all by default) for that long,
#                                          side by side, growing the scratch corpus
#
# Targets: input_script, ini, settings. Exits non-zero when a target fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=""
if [ "${1:-}" = "--time" ]; then
  seconds="${2:?--time needs a number of seconds}"
  shift 2
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(input_script ini settings)

cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DPAWPLAY_FUZZ=ON >/dev/null
cmake --build build/fuzz -j"$(nproc)" --target "${targets[@]/%/_fuzz}"
mkdir -p build/fuzz/artifacts build/fuzz/logs

# Inputs per target in the quick check, a few seconds each on one core.
runs_for() {
  case "$1" in
    input_script) echo 100000 ;;
    *) echo 20000 ;;
  esac
}

run_target() {
  local t="$1"
  shift
  build/fuzz/"${t}_fuzz" -timeout=25 -artifact_prefix="build/fuzz/artifacts/${t}-" "$@" \
    build/fuzz/corpus/"$t" tests/fuzz/corpus/"$t"
}

failed=()
if [ -z "$seconds" ]; then
  for t in "${targets[@]}"; do
    rm -rf build/fuzz/corpus/"$t"
    mkdir -p build/fuzz/corpus/"$t"
    echo "fuzz: $t, $(runs_for "$t") inputs"
    if ! run_target "$t" -seed=1 -runs="$(runs_for "$t")" >build/fuzz/logs/"$t".log 2>&1; then
      cat build/fuzz/logs/"$t".log
      failed+=("$t")
    fi
  done
else
  pids=()
  for t in "${targets[@]}"; do
    mkdir -p build/fuzz/corpus/"$t"
    echo "fuzz: $t for $seconds s, log in build/fuzz/logs/$t.log"
    run_target "$t" -max_total_time="$seconds" -print_final_stats=1 \
      >build/fuzz/logs/"$t".log 2>&1 &
    pids+=($!)
  done
  for i in "${!targets[@]}"; do
    t="${targets[$i]}"
    if ! wait "${pids[$i]}"; then
      failed+=("$t")
    fi
    echo "fuzz: $t: $(grep -E '^#[0-9]+' build/fuzz/logs/"$t".log | tail -n 1)"
  done
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in build/fuzz/artifacts/)" >&2
  exit 1
fi
