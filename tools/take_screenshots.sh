#!/usr/bin/env bash
# The screenshots kept under docs/: the main menu, the level select, the table store, a match with flags, scores and
# the timer, a level's outcome panel, the paddle dragged to either edge of the screen and the paddle
# meeting the ball, each taken in a real window (Xvfb, Mesa's software renderer) from the game's own
# entry point, driven by a script as a player would.
# Usage: tools/take_screenshots.sh [build dir=build/release] [shot names, e.g. contact; all when none]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift $(($# > 0 ? 1 : 0))
only=" $* "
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

shot() {  # name, script, extra arguments; the window is 1280x720 unless $size says otherwise
    local name=$1 script=$2
    shift 2
    [ "$only" = "  " ] || [[ $only == *" $name "* ]] || return 0
    printf '%s\n' "$script" >"$work/$name.txt"
    LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x768x24" \
        "$build/src/app/tabletennis" --data-dir "$work/data-$name" --size "${size:-1280x720}" --seed 7 \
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
# The paddle at either edge: played left of the middle for a while, so the camera has followed it
# as far as it goes, then dragged out to the edge of the screen; the right one in a 4:3 window.
# Pointer positions are of the 1280x720 reference screen (see docs/scripts.md).
shot edge_left "frames 2
$setup
pointer down 640 131
frames 2
pointer move 583 131
seconds 8
pointer move 0 131
frames 3" --level 2
size=1024x768 shot edge_right "frames 2
$setup
pointer down 640 160
frames 2
pointer move 690 160
seconds 8
pointer move 1279 160
frames 3" --level 2
# The paddle brought up behind the resting ball and pushed into it for a serve: the picture is of the
# frame in which they meet, and the ball shows through the paddle.
shot contact "frames 2
$setup
pointer down 640 131
frames 2
pointer move 610 125
frames 2
pointer move 580 118
frames 2
pointer move 560 140
frames 12
pointer move 562 158" --level 2
# The desktop host's advertisement cards in their places: the interstitial over a lost level (its
# close control up after the countdown), the native card in the lost level's panel on DREX and in
# the menu's loading screen on ZU, the banner under the main menu, and the pause panel with its
# own card beside the banner. A hard level 9 is soon lost when nobody plays.
lose='wait-until scene GamePlay timeout 5
frames 2
click MatchPanels/Instruction_Panel/Card/StartButton
wait-until active MatchPanels/LevelFailed timeout 400'
shot interstitial_card "$lose
seconds 3.2" --scene GamePlay --level 9 --difficulty 2
shot native_card "$lose
frames 30" --scene GamePlay --level 9 --difficulty 2 --channel DREX
shot loading_card "frames 2
click Canvas/Menu/Play
frames 1
click Canvas/Difficulty/Easy
frames 1
click Canvas/SelectTeam/Flags/Flag04
frames 1
click Canvas/SelectOpponent/Flags/Flag07
frames 30" --channel ZU
shot banner "frames 2
send AdEmpty Btn_EnableShowBanner
frames 30"
shot pause_card "frames 2
send AdEmpty Btn_EnableShowBanner
$setup
seconds 2
click Canvas/PauseButton
frames 30" --level 2
# The two players' figures mid-rally, each behind its own end with its hand on its paddle; the
# player's figure is caught in its forehand (key A).
shot figures "frames 2
$setup
autoplay on
seconds 9
key tap A
frames 5" --level 2
