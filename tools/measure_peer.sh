#!/usr/bin/env bash
# Side by side, in one sitting, under one Xvfb and Mesa's software renderer:
#  1. CPU per drawn frame in a match at 800x600, ours (autoplay) against CannonSmash (Debian's
#     csmash at its default graphics, driven through its launcher into a match with xdotool);
#  2. CPU of a still picture (the main menu idle, a paused match) as % of one core;
#  3. a whole 25 s match at 1280x720 on two cores (taskset -c 0,1), start included: fps and
#     99th-percentile frame;
#  4. peak RSS of a match at 1280x720 against the same empty SDL OpenGL 3.3 core window drawing
#     with one GLSL program (and against the window that compiles none): the game as it decides
#     its picture, and bench_window_match's match held at full scale and stepped down to 7/8;
#  5. launch to the first drawn frame, the main menu and --scene GamePlay (median of 3);
#  6. headless on one core: peak RSS after 100 and 1000 matches, times real time.
# Frames are counted the same way for both games: tools/perf/swap_counter.c is preloaded and counts
# the SDL swap calls; CPU is utime+stime of /proc/PID/stat over the same seconds.
# The figures are noisy on a shared machine: compare the ratios of one run, not runs of two days.
# Usage: tools/measure_peer.sh [seconds=10] [build dir=build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-10}
build=${2:-build/release}
game="$build/src/app/tabletennis"
bench="$build/bench/bench_window_match"
if [ ! -x "$game" ] || [ ! -x "$bench" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTT_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target tabletennis bench_window_match >/dev/null
fi
need=()
[ -x /usr/games/csmash ] || need+=(csmash)
command -v xdotool >/dev/null || need+=(xdotool)
command -v Xvfb >/dev/null || need+=(xvfb)
if [ ${#need[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get install -y "${need[@]}" >/dev/null 2>&1 ||
        { $sudo apt-get update >/dev/null && $sudo apt-get install -y "${need[@]}" >/dev/null; }
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
gcc -O2 -shared -fPIC -o "$work/swap_counter.so" "$root/tools/perf/swap_counter.c" -ldl
# shellcheck disable=SC2046
gcc -O2 $(sdl2-config --cflags) -o "$work/empty_gl_window" "$root/tools/perf/empty_gl_window.c" \
    $(sdl2-config --libs)

Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
hz=$(getconf CLK_TCK)

frames_of() { od -An -tu8 "$1" 2>/dev/null | tr -d ' ' || echo 0; }
ticks_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# sample PID COUNTFILE SECONDS [ACTION]: prints "frames cpu_ticks"; ACTION runs once a second.
sample() {
    local pid=$1 file=$2 secs=$3 action=${4:-}
    local f0 t0 f1 t1
    f0=$(frames_of "$file")
    t0=$(ticks_of "$pid")
    for _ in $(seq "$secs"); do
        [ -z "$action" ] || $action
        sleep 1
    done
    f1=$(frames_of "$file")
    t1=$(ticks_of "$pid")
    echo "$((f1 - f0)) $((t1 - t0))"
}
ms_per_frame() { awk -v f="$1" -v t="$2" -v hz="$hz" 'BEGIN { printf "%.1f", (f > 0 ? t * 1000 / hz / f : 0) }'; }
core_pct() { awk -v t="$1" -v s="$2" -v hz="$hz" 'BEGIN { printf "%.1f", t * 100 / hz / s }'; }
json() { sed -n "s/.*\"$2\": *\([0-9.e+-]*\).*/\1/p" "$1" | head -1 | awk '{printf "%.1f", $1}'; }

# Ours: launch with the counter, wait, sample, let it finish. run_ours NAME WARM ARGS...
run_ours() {
    local name=$1 warm=$2
    shift 2
    SWAP_COUNT_FILE="$work/$name.count" LD_PRELOAD="$work/swap_counter.so" \
        "$game" --data-dir "$work/data-$name" --stats "$work/$name.json" "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep "$warm"
    sample "$pid" "$work/$name.count" "$seconds" >"$work/$name.sample"
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

echo "cores: $(nproc); LP_NUM_THREADS=${LP_NUM_THREADS:-unset}; $(date -u '+%F %H:%M UTC')"

# --- CannonSmash: launcher -> Game Start! -> Start Game -> the first player -> the match.
HOME="$work/cshome" SWAP_COUNT_FILE="$work/cs.count" LD_PRELOAD="$work/swap_counter.so" \
    /usr/games/csmash >/dev/null 2>&1 &
cs=$!
pids+=("$cs")
mkdir -p "$work/cshome"
sleep 3
xdotool mousemove 147 297 click 1   # the launcher's "Game Start!" (Solo, Normal graphics)
sleep 3
xdotool mousemove 380 70 mousedown 1 sleep 0.1 mouseup 1   # the title menu's "Start Game"
sleep 2
xdotool mousemove 400 300 mousedown 1 sleep 0.1 mouseup 1  # the player in front
sleep 6
# Play: swing the mouse across the table and click now and then (serve, hit).
swing=0
play_cs() {
    swing=$(((swing + 1) % 4))
    xdotool mousemove $((250 + swing * 100)) 420 click 1 2>/dev/null || true
}
read -r csf cst < <(sample "$cs" "$work/cs.count" "$seconds" play_cs)
cs_rss=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$cs/status")
# It takes SIGTERM as a quit request it may not act on mid-match.
kill -KILL "$cs" 2>/dev/null || true
wait "$cs" 2>/dev/null || true

# --- Ours, the match at 800x600 as the autoplay player plays it.
run_ours match800 4 --scene GamePlay --autoplay --size 800x600
read -r ouf out <"$work/match800.sample"
cs_ms=$(ms_per_frame "$csf" "$cst")
our_ms=$(ms_per_frame "$ouf" "$out")
echo
echo "1. CPU per drawn frame, match at 800x600 (over ${seconds} s):"
echo "   CannonSmash  $cs_ms ms  ($csf frames, $(awk -v f="$csf" -v s="$seconds" 'BEGIN{printf "%.0f", f/s}') fps, $(core_pct "$cst" "$seconds") % of a core)"
echo "   ours         $our_ms ms  ($ouf frames, $(awk -v f="$ouf" -v s="$seconds" 'BEGIN{printf "%.0f", f/s}') fps, $(core_pct "$out" "$seconds") % of a core)"
echo "   ratio ours / CannonSmash: $(awk -v a="$our_ms" -v b="$cs_ms" 'BEGIN{printf "%.2f", (b > 0 ? a / b : 0)}') (goal <= 0.40)"

# --- Still pictures.
run_ours menu 3 --size 800x600
read -r mf mt <"$work/menu.sample"
cat >"$work/pause.txt" <<'SCRIPT'
seconds 2
click Canvas/PauseButton
seconds 1000
SCRIPT
run_ours paused 4 --scene GamePlay --autoplay --size 800x600 --script "$work/pause.txt"
read -r pf pt <"$work/paused.sample"
# Without the autoplay player a match opens on its level's objective dialog.
run_ours dialog 4 --scene GamePlay --size 800x600
read -r df dt <"$work/dialog.sample"
echo
echo "2. still picture, % of one core at 800x600 (goal <= 10):"
echo "   main menu idle  $(core_pct "$mt" "$seconds") %  ($mf frames presented)"
echo "   paused match    $(core_pct "$pt" "$seconds") %  ($pf frames presented)"
echo "   open dialog     $(core_pct "$dt" "$seconds") %  ($df frames presented)"

# --- Two cores, 1280x720.
run_two() {
    taskset -c 0,1 "$game" --data-dir "$work/data-two" --scene GamePlay --autoplay \
        --size 1280x720 --seconds 25 --stats "$work/two.json" >/dev/null 2>&1
}
run_two
echo
echo "3. two cores (taskset -c 0,1), a whole 25 s match at 1280x720, start included:" \
    "$(json "$work/two.json" fps_mean) fps, p99 $(json "$work/two.json" frame_ms_p99) ms" \
    "(goal 60 fps, p99 < 16.7 ms)"

# --- Memory at 1280x720. The game three times, to see that it decides its picture alike.
steps=()
ours_rss=0
for i in 1 2 3; do
    "$game" --data-dir "$work/data-mem$i" --scene GamePlay --autoplay --size 1280x720 \
        --seconds "$seconds" --stats "$work/mem$i.json" >/dev/null 2>&1
    ours_rss=$(awk -v a="$ours_rss" -v b="$(json "$work/mem$i.json" peak_rss_mb)" \
        'BEGIN{printf "%.1f", (b > a ? b : a)}')
    steps+=("$(sed -n 's/.*"picture_step": *\([0-9]*\).*/\1/p' "$work/mem$i.json")")
done
empty_rss=$("$work/empty_gl_window" 1280 720 "$seconds")
# The same window drawing one triangle with the smallest GLSL program: what the driver takes for
# having compiled a program at all.
shader_rss=$("$work/empty_gl_window" 1280 720 "$seconds" shader)
diff_of() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%+.1f", a - b}'; }
# The match with its picture held: at full scale, and stepped down one step (7/8, what the
# picture controller steps to first).
bench_rss() {
    "$bench" --seconds "$seconds" --size 1280x720 --scale "$1" 2>/dev/null |
        sed -n 's/.*peak RSS \([0-9.]*\) MB.*/\1/p'
}
full_rss=$(bench_rss 1)
down_rss=$(bench_rss 0.875)
echo
echo "4. peak RSS at 1280x720 against the empty SDL GL 3.3 core window drawing with one GLSL"
echo "   program ($shader_rss MB; compiling none: $empty_rss MB), goal within 15 MB:"
echo "   the game, its picture as it decides   $ours_rss MB  ($(diff_of "$ours_rss" "$shader_rss") MB; most of 3 runs, picture steps ${steps[*]})"
echo "   the match held at full scale          $full_rss MB  ($(diff_of "$full_rss" "$shader_rss") MB)"
echo "   the match stepped down to 7/8         $down_rss MB  ($(diff_of "$down_rss" "$shader_rss") MB)"
echo "   CannonSmash at 800x600                $cs_rss MB"

# --- Launch to first frame.
first() {
    local all=()
    for i in 1 2 3; do
        "$game" --data-dir "$work/data-first$i" --frames 2 --stats "$work/first.json" "$@" \
            >/dev/null 2>&1
        all+=("$(json "$work/first.json" first_frame_ms)")
    done
    printf '%s\n' "${all[@]}" | sort -g | sed -n 2p
}
echo
echo "5. launch to first frame (median of 3): main menu $(first) ms (goal < 200)," \
    "--scene GamePlay $(first --scene GamePlay) ms (goal < 300)"

# --- Headless: memory across matches, speed on one core.
headless() {
    taskset -c 0 "$game" --headless --autoplay --matches "$1" --data-dir "$work/data-h$1" \
        --stats "$work/h$1.json" 2>&1 | grep -o '[0-9.]* s of play in [0-9.]* s' |
        awk '{printf "%.0f", $1 / $6}'
}
x100=$(headless 100)
x1000=$(headless 1000)
echo
echo "6. headless on one core: peak RSS $(json "$work/h100.json" peak_rss_mb) MB after 100 matches," \
    "$(json "$work/h1000.json" peak_rss_mb) MB after 1000 (goal within 2 MB);" \
    "${x100}x / ${x1000}x real time (goal >= 3000x)"
