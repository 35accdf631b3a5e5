#!/bin/sh
# Screenshots every room with a HUD or score readouts and measures the
# contrast of each text against what is right around it.
#   tools/hud_contrast.sh [PAWPLAY] [OUT_DIR]
# PAWPLAY defaults to build/release/pawplay; the screenshots stay in OUT_DIR.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
game=${1:-build/release/pawplay}
out=${2:-$(mktemp -d)}
mkdir -p "$out/save"
for room in rmGame1 rmGame2 rmGame3 rmGame3big rmGame4lvl1 rmGame4lvl2 rmGame4lvl3 \
    rmGame4lvl4 rmGame4lvl5 rmFootball rmHandGrab; do
    "$game" --headless --room "$room" --frames 121 --seed 1 --save-dir "$out/save" \
        --screenshot "120:$out/$room.png" >/dev/null
done
cd "$out"
python3 "$here/hud_contrast.py" --list "$here/hud_contrast_boxes.txt"
