#!/usr/bin/env bash
# make web: what is missing installed, the WebAssembly prefix built once, the game built with
# emscripten, and the page assembled in build/web/ (served by make web-serve).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
W=${LL_WEB_DEPS:-$root/build/webdeps}
JOBS=${JOBS:-$(nproc)}
bash "$root/scripts/install-web-deps.sh"
JOBS=$JOBS bash "$root/scripts/build-web-deps.sh"
source "$root/scripts/web-env.sh"
B=$root/build/web-build
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$B/build.ninja" ]; then
  # -O1: a third of -O2's compile time, and the game keeps its 60 frames a second in the page.
  emcmake cmake -S "$root" -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" \
    "-DCMAKE_EXE_LINKER_FLAGS_RELEASE=-O1" -DLL_WEB_PREFIX="$W/prefix" -DLL_WEB_HEADERS="$W/hdr" \
    "${launcher[@]}" >/dev/null
fi
cmake --build "$B" -j "$JOBS" --target lootloop
# The page: ours, the game, and the navigation library's browser files.
S=$root/build/web
mkdir -p "$S/nav"
cp "$root/web/index.html" "$root/web/nav.js" "$S/"
cp "$B/app/lootloop.js" "$B/app/lootloop.wasm" "$B/app/lootloop.data" "$S/"
N=$W/node/node_modules/@recast-navigation
cp "$N/core/dist/index.mjs" "$S/nav/core.mjs"
cp "$N/wasm/dist/recast-navigation.wasm.js" "$N/wasm/dist/recast-navigation.wasm.wasm" "$S/nav/"
echo "make web: the page is in build/web/ (make web-serve serves it)"
