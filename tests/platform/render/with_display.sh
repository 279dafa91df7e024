#!/bin/sh
# Runs a windowed test: on the display there is, else on a virtual one from xvfb-run. Mesa's
# software renderer either way, so the pixels do not depend on the machine's GPU.
export LIBGL_ALWAYS_SOFTWARE=1
# Mesa and X keep a few allocations for the life of the process; they are not ours to free.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
if [ -n "$DISPLAY" ]; then
    exec "$@"
fi
if command -v xvfb-run >/dev/null 2>&1; then
    exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
fi
echo "no DISPLAY and no xvfb-run: window test skipped"
exit 77
