#!/usr/bin/env bash
# The older rally scene played in a real window (Xvfb, Mesa's software renderer) with the pointer
# moved by xdotool as a mouse would: one picture with the pointer to the left, one to the right,
# and one after a drag. The bat should sit under the pointer each time, the ball in view.
# Usage: tools/legacy_window_check.sh [build dir=build/release] [out dir=docs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-docs}
game="$build/src/app/tabletennis"
[ -x "$game" ] || { echo "no $game: build it first" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x720x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=$display
sleep 1

# shot NAME FRAMES ACTIONS...: the scene runs FRAMES frames while xdotool does ACTIONS.
shot() {
    local name=$1 frames=$2
    shift 2
    "$game" --scene RozedOzarav --lang zh --frames "$frames" --screenshot "$out/$name.png" \
        --data-dir "$work/data" >/dev/null 2>&1 &
    local pid=$!
    xdotool search --sync --onlyvisible --class "" >/dev/null 2>&1 || true
    sleep 1.5
    "$@"
    wait $pid
    echo "$out/$name.png"
}
glide() {  # from x1 to x2 at height y, as a hand would
    local x=$1 to=$2 y=$3
    local step=$(((to - x) / 20))
    for _ in $(seq 20); do
        xdotool mousemove "$x" "$y"
        x=$((x + step))
        sleep 0.02
    done
    xdotool mousemove "$to" "$y"
}
left() { glide 640 330 560; }
right() { glide 640 950 560; }
drag() {
    xdotool mousemove 640 560 mousedown 1
    glide 640 420 600
    xdotool mouseup 1
}
shot screenshot_legacy_pointer_left 240 left
shot screenshot_legacy_pointer_right 240 right
shot screenshot_legacy_drag 240 drag
