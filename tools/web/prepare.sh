#!/usr/bin/env bash
# Prepares build/web-deps for the browser build, doing only what is missing:
#  - Bullet and Dear ImGui unpacked from their Debian source packages, at the versions the
#    desktop build uses (those of the installed -dev packages). apt-get source needs a deb-src
#    entry: one is derived from the machine's own apt sources into a private apt configuration
#    here, so the machine's apt setup is left as it is.
#  - nlohmann-json, GLM and stb as installed (header-only), linked into include/.
#  - playwright-core and lighthouse from package-lock.json (npm ci) into npm/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
deps=${TT_WEB_DEPS:-$root/build/web-deps}
mkdir -p "$deps"

source_version() {  # the Debian source package and version of an installed binary package
    dpkg-query -W -f='${source:Package}=${source:Version}' "$1"
}

apt_config() {
    local apt=$deps/apt
    [ -f "$apt/apt.conf" ] && return 0
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/archives/partial"
    local found=0
    # deb822 files: each stanza's "Types: deb" becomes deb-src.
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
        found=1
    done
    # one-line files: every "deb" line gets its "deb-src" twin.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -nE 's/^deb(\s)/deb-src\1/p' "$f" >"$apt/sources.list.d/$(basename "$f").list"
        found=1
    done
    [ "$found" = 1 ] || { echo "no apt sources found in /etc/apt to derive deb-src from" >&2; exit 1; }
    cat >"$apt/apt.conf" <<CONF
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$apt/sources.list.d";
Dir::State::lists "$apt/lists";
Dir::Cache::archives "$apt/archives";
CONF
}

unpack() {  # unpack NAME BINARY-PACKAGE: the source of that package's version into $deps/NAME
    local name=$1 pkg=$2 wanted stamp
    wanted=$(source_version "$pkg")
    stamp="$deps/$name/.tt-version"
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ] && return 0
    apt_config
    export APT_CONFIG=$deps/apt/apt.conf
    if [ ! -f "$deps/apt/.updated" ]; then
        apt-get update -qq
        touch "$deps/apt/.updated"
    fi
    local work=$deps/src-$name
    rm -rf "$work" "$deps/$name"
    mkdir -p "$work"
    echo "Fetching the source of $wanted"
    (cd "$work" && apt-get source -qq --download-only "$wanted" &&
        dpkg-source -q -x --no-check ./*.dsc "$deps/$name")
    rm -rf "$work" "$deps"/*.orig.tar.*  # dpkg-source leaves a copy of the upstream tarball
    echo "$wanted" >"$stamp"
}

unpack bullet libbullet-dev
unpack imgui libimgui-dev

mkdir -p "$deps/include"
ln -sfn /usr/include/nlohmann "$deps/include/nlohmann"
ln -sfn /usr/include/glm "$deps/include/glm"
ln -sfn /usr/include/stb "$deps/include/stb"

npm_dir=$deps/npm
if ! cmp -s "$root/tools/web/package-lock.json" "$npm_dir/package-lock.json" ||
   [ ! -d "$npm_dir/node_modules/playwright-core" ] || [ ! -d "$npm_dir/node_modules/lighthouse" ]; then
    mkdir -p "$npm_dir"
    cp "$root/tools/web/package.json" "$root/tools/web/package-lock.json" "$root/tools/web/.npmrc" "$npm_dir/"
    (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
