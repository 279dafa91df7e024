#!/bin/sh
# Runs a windowed test: on the display there is, else on a virtual one from xvfb-run. Mesa's
# software renderer either way, so the pixels do not depend on the machine's GPU.
export LIBGL_ALWAYS_SOFTWARE=1
# Mesa's shader compiler leaves a few allocations behind from code it generated at run time, whose
# stacks name no library a suppression could match; the headless tests check our code for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
if [ -n "$DISPLAY" ]; then
    exec "$@"
fi
if command -v xvfb-run >/dev/null 2>&1; then
    exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
fi
echo "no DISPLAY and no xvfb-run: window test skipped"
exit 77
