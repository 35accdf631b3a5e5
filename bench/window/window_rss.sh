#!/bin/bash
# Resident memory of a program's window on the select screen, under Xvfb.
# Usage: window_rss.sh [--settle SECONDS] [--runs N] WIDTHxHEIGHT RENDERER -- COMMAND...
#   RENDERER: software (SDL_RENDER_DRIVER=software) or default (GL, Mesa llvmpipe).
# Starts COMMAND on a fresh Xvfb screen of that size, makes its window that
# size with xdotool, waits SECONDS (default 12), reads VmRSS from
# /proc/PID/status and ends the program; prints the median of N runs (default
# 3) in MB. SDL's dummy audio driver stands in for a sound device.
set -eu
settle=12
runs=3
while [ $# -gt 0 ]; do
    case $1 in
    --settle) settle=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
    esac
done
size=$1 renderer=$2
shift 2
[ "$1" = "--" ] && shift
w=${size%x*} h=${size#*x}
one() {
    xvfb-run -a -s "-screen 0 ${w}x${h}x24" bash -c '
        w=$1 h=$2 settle=$3 renderer=$4; shift 4
        [ "$renderer" = software ] && export SDL_RENDER_DRIVER=software
        # A sound device, if only a dummy one: the sounds are made and held as
        # on a tablet, also on a machine without a sound card.
        export SDL_AUDIODRIVER=dummy
        "$@" >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 50); do
            win=$(xdotool search --pid $pid 2>/dev/null | head -1) && [ -n "$win" ] && break
            sleep 0.1
        done
        [ -n "${win:-}" ] && xdotool windowmove $win 0 0 windowsize $win $w $h
        sleep $settle
        rss=$(awk "/^VmRSS/ {print \$2}" /proc/$pid/status 2>/dev/null || true)
        kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
        echo $rss' _ "$w" "$h" "$settle" "$renderer" "$@"
}
# A run whose program is gone before it is read (a busy machine's Xvfb that
# did not start, say) is tried again, up to twice as many times in all.
vals=()
for _ in $(seq $((2 * runs))); do
    v=$(one "$@" 2>/dev/null || true)
    [ -n "$v" ] && vals+=("$v")
    [ ${#vals[@]} -ge $runs ] && break
done
[ ${#vals[@]} -gt 0 ] || { echo "window_rss: no run could be measured" >&2; exit 1; }
printf '%s\n' "${vals[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f\n", a[int((NR+1)/2)]/1024}'
