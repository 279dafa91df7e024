#!/usr/bin/env bash
# The browser tests: builds the web version (./web.sh --build-only, which installs what is
# missing), then runs tests/web/*.test.mjs in headless Chromium against the loopback server.
# TT_NATIVE_GAME may name a desktop binary of the same sources, whose host log the page host's
# calls are compared with.
set -euo pipefail
cd "$(dirname "$0")/../.."
./web.sh --build-only
export TT_WEB_NODE_MODULES=$PWD/build/web-deps/npm/node_modules
node --test --test-concurrency=1 --test-reporter=tap tests/web/
