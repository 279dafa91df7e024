#!/usr/bin/env bash
# Installs the Debian packages the game needs that are missing; runs `apt-get update` only when
# something must be installed. Used by ./play.sh (runtime packages) and ./test.sh (all of them).
set -euo pipefail

kind=${1:-all}
build=(cmake ninja-build g++ pkg-config libbullet-dev libsdl2-dev libimgui-dev nlohmann-json3-dev
       libstb-dev libglm-dev libgl-dev libgl1-mesa-dri fonts-wqy-microhei)
testing=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth python3)
packages=("${build[@]}")
[ "$kind" = all ] && packages+=("${testing[@]}")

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
