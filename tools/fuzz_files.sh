#!/usr/bin/env bash
# Feeds mutated files of three kinds to the game binary, headless, and keeps the ones that crash
# it: save files (prefs.json in a fresh --data-dir), scene files (in a copy of the assets folder,
# found through TT_ASSETS) and input scripts (--script). A sanitizer report, a signal or a
# run that outlives its time limit counts as a crash; every other exit status is a file the game
# handled. Not a test: the runs are random (seeded) and take minutes.
#
# Usage: tools/fuzz_files.sh [runs=3000] [crash folder=build/fuzz-crashes] [-- options of
#        tools/fuzz/fuzz_files.py, e.g. --kinds scene --seed 7 --jobs 4]
# The binary is $FUZZ_BINARY, else build/test/src/app/tabletennis when present, else a
# sanitizer build made in build/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3000}
crashes=${2:-build/fuzz-crashes}
shift $(($# > 2 ? 2 : $#))
[ "${1:-}" = "--" ] && shift

binary=${FUZZ_BINARY:-}
if [ -z "$binary" ]; then
    if [ -x build/test/src/app/tabletennis ]; then
        binary=build/test/src/app/tabletennis
    else
        cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTT_SANITIZE=ON \
            -DTT_BUILD_TESTS=OFF -DTT_BUILD_BENCH=OFF >/dev/null
        cmake --build build/fuzz --target tabletennis >/dev/null
        binary=build/fuzz/src/app/tabletennis
    fi
fi
echo "binary: $binary"
exec python3 tools/fuzz/fuzz_files.py --binary "$binary" --runs "$runs" --crashes "$crashes" "$@"
