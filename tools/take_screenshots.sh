#!/usr/bin/env bash
# The screenshots kept under docs/: the main menu, the level select, the table store, a match with flags, scores and
# the timer, and a level's outcome panel, each taken in a real window (Xvfb, Mesa's software
# renderer) from the game's own entry point, driven by a script as a player would.
# Usage: tools/take_screenshots.sh [build dir=build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
if [ ! -x "$build/src/app/tabletennis" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTT_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target tabletennis >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The menu's set-up path: difficulty, own flag, opponent, then the match.
setup='click Canvas/Menu/Play
frames 1
click Canvas/Difficulty/Easy
frames 1
click Canvas/SelectTeam/Flags/Flag04
frames 1
click Canvas/SelectOpponent/Flags/Flag07
wait-until scene GamePlay timeout 10
frames 2
click MatchPanels/Instruction_Panel/Card/StartButton
frames 1'

shot() {  # name, script, extra arguments
    local name=$1 script=$2
    shift 2
    printf '%s\n' "$script" >"$work/$name.txt"
    LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
        "$build/src/app/tabletennis" --data-dir "$work/data-$name" --size 1280x720 --seed 7 \
        --script "$work/$name.txt" --screenshot "docs/screenshot_$name.png" "$@" >"$work/$name.log" 2>&1 ||
        { echo "$name: the run failed:" >&2; grep -v ALSA "$work/$name.log" | tail -5 >&2; exit 1; }
    echo "docs/screenshot_$name.png"
}

shot menu 'frames 30'
shot levels 'frames 2
click Canvas/Menu/Levels
wait-until scene LevelSelect timeout 5
frames 5'
shot store 'frames 2
click Canvas/Menu/WatchVideo
frames 1
click AdEmpty/CustomCanvas/Panel/RewardDialog/Button_Yes
seconds 5
click Canvas/Menu/Store
frames 1
click Canvas/Store/Tables
frames 1
click Canvas/SelectTable/Table2/Buy
frames 1
click Canvas/SelectTable/Table2/Select
frames 10'
shot match "frames 2
$setup
autoplay on
seconds 24" --level 4
shot outcome "frames 2
$setup
autoplay on
wait-until active MatchPanels/LevelComplete timeout 600
autoplay off
frames 30" --level 2
