#!/usr/bin/env bash
# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, then every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh all
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTT_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
# The web build and its tests in headless Chromium (installs emscripten, chromium and the npm
# packages when missing; build/web-deps is kept between runs). The page host's calls are compared
# with the desktop host's log of the binary just built.
TT_NATIVE_GAME="$PWD/$build/src/app/tabletennis" tools/web/run_tests.sh
