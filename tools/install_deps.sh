#!/usr/bin/env bash
# Installs the Debian packages the game needs that are missing; runs `apt-get update` only when
# something must be installed. Used by ./play.sh (runtime packages) and ./test.sh (all of them);
# `web` adds what the browser build and its tests need (./web.sh, ./test.sh).
set -euo pipefail

kind=${1:-all}
build=(cmake ninja-build g++ pkg-config libbullet-dev libsdl2-dev libimgui-dev nlohmann-json3-dev
       libstb-dev libglm-dev libgl-dev libgl1-mesa-dri fonts-wqy-microhei)
# strace stops the game at a chosen system call for the save kill test; fontTools: the catalogue
# check reads the UI font; xdotool: tools/legacy_window_check.sh moves the pointer as a hand would.
testing=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth python3 strace python3-fonttools
         xdotool clang-format)
# The browser build: Debian's emscripten, dpkg-dev to unpack the Bullet and ImGui sources,
# fontTools to cut the UI font, Pillow to pack its pictures, qrencode for web.sh --lan's code, chromium for the browser tests;
# npm unless node already brings its own.
web=(emscripten node-acorn dpkg-dev chromium nodejs libbullet-dev libimgui-dev nlohmann-json3-dev
     libstb-dev libglm-dev fonts-wqy-microhei python3-fonttools python3-pil qrencode)
packages=("${build[@]}")
[ "$kind" = all ] && packages+=("${testing[@]}")
if [ "$kind" = web ]; then
    packages=("${web[@]}")
    command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
