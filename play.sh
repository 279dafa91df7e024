#!/usr/bin/env bash
# Release build, then the game. Extra arguments go to the game (see ./play.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
args=("$@")
headless=0
ends=0     # a limit, a script or a one-off option: the run stops by itself
autoplay=0
for a in "${args[@]}"; do
    case "$a" in
        --headless) headless=1 ;;
        --autoplay) autoplay=1 ;;
        --frames | --frames=* | --seconds | --seconds=* | --script | --script=* | --matches | \
            --matches=* | --help | -h) ends=1 ;;
    esac
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ $headless -eq 0 ]; then
    echo "play.sh: no display (DISPLAY and WAYLAND_DISPLAY unset): running headless"
    args=(--headless "${args[@]}")
    headless=1
fi
# Headless, nobody can play the menu: it would wait for good, at full speed. Checked before the
# build so that the hint comes at once.
if [ $headless -eq 1 ] && [ $ends -eq 0 ] && [ $autoplay -eq 0 ]; then
    echo "play.sh: headless, nothing would happen until you stopped it. Watch the computer play" \
        "itself with --autoplay (--matches N for a report), give --frames N, --seconds S or" \
        "--script FILE, or start with a display." >&2
    exit 2
fi
tools/install_deps.sh runtime
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTT_BUILD_TESTS=OFF -DTT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tabletennis
if [ $headless -eq 1 ] && [ $ends -eq 0 ]; then
    echo "play.sh: the headless autoplay runs until you stop it: press Ctrl+C"
fi
exec "$build/src/app/tabletennis" "${args[@]}"
