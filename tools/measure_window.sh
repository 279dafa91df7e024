#!/usr/bin/env bash
# Frames per second, frame-time percentiles, peak memory and start-up time of a rally played by the
# autoplay player at 1280x720 in a real window, under Xvfb with Mesa's software renderer.
# Usage: tools/measure_window.sh [seconds=10] [build dir=build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
build=${2:-build/release}
if [ ! -x "$build/src/app/tabletennis" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTT_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target tabletennis >/dev/null
fi
out=$(mktemp -d)
frames=$((seconds * 60))
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
    "$build/src/app/tabletennis" --data-dir "$out/data" --scene GamePlay --autoplay --size 1280x720 \
    --frames "$frames" --stats "$out/stats.json" >/dev/null 2>&1
echo "cores: $(nproc); LP_NUM_THREADS=${LP_NUM_THREADS:-default}"
cat "$out/stats.json"
rm -rf "$out"
