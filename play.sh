#!/usr/bin/env bash
# Release build, then the game. Extra arguments go to the game (see ./play.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh runtime
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTT_BUILD_TESTS=OFF -DTT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tabletennis
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    has_headless=0
    for a in "${args[@]}"; do [ "$a" = --headless ] && has_headless=1; done
    if [ $has_headless -eq 0 ]; then
        echo "play.sh: no display (DISPLAY and WAYLAND_DISPLAY unset): running headless"
        args=(--headless "${args[@]}")
    fi
fi
exec "$build/src/app/tabletennis" "${args[@]}"
