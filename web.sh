#!/usr/bin/env bash
# The game in a browser: installs what is missing, builds the web version with Debian's
# emscripten into build/web/site and serves it on 127.0.0.1, or with --lan on the local network
# (printing the address and a QR code of it for a phone).
#   ./web.sh [--port N] [--lan] [--build-only]
set -euo pipefail
cd "$(dirname "$0")"
port=8080
build_only=0
lan=()
while [ $# -gt 0 ]; do
    case "$1" in
        --port)
            [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }
            port=$2
            shift 2
            ;;
        --port=*) port=${1#--port=}; shift ;;
        --build-only) build_only=1; shift ;;
        --lan) lan=(--lan); shift ;;
        -h | --help)
            echo "usage: ./web.sh [--port N] [--lan] [--build-only]"
            exit 0
            ;;
        *) echo "web.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
    esac
done
case "$port" in
    '' | *[!0-9]*) echo "web.sh: --port needs a number from 1 to 65535" >&2; exit 2 ;;
esac
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "web.sh: --port needs a number from 1 to 65535" >&2
    exit 2
fi

tools/install_deps.sh web
tools/web/prepare.sh
# Debian's emscripten finds its JavaScript optimiser's modules here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/web -j "$(nproc)"
echo "Built build/web/site"
[ "$build_only" = 1 ] && exit 0
exec node tools/web/serve.mjs build/web/site --port "$port" "${lan[@]}"
