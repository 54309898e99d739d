#!/usr/bin/env bash
# What the browser build needs beyond the desktop's packages: Debian's emscripten and chromium,
# the Debian source packages of the libraries compiled to WebAssembly (downloaded into
# build/webdeps/src), and the npm packages of the browser pieces (puppeteer-core drives chromium
# in the browser test; @recast-navigation is the navigation library built for the web, since the
# archive has no source package of Recast/Detour) installed into build/webdeps/node.
# Idempotent. Works as root or through sudo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
W=${LL_WEB_DEPS:-$root/build/webdeps}
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

packages=(emscripten nodejs npm)
missing=()
for p in "${packages[@]}"; do
  # A node and npm from elsewhere on the PATH do as well as Debian's.
  case $p in nodejs) command -v node >/dev/null && continue ;; npm) command -v npm >/dev/null && continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Source packages come from the same archive as the binary ones: a deb-src twin of the system's
# own deb822 sources.
src_list=/etc/apt/sources.list.d/lootloop-deb-src.sources
need_update=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${sudo[@]}" tee $src_list >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | "${sudo[@]}" tee /etc/apt/sources.list.d/lootloop-deb-src.list >/dev/null
  fi
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
  "${sudo[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-web-deps: installing ${missing[*]}"
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Chromium only runs the browser test: where it cannot be installed, that test says it is skipped.
if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q 'install ok installed'; then
  echo "install-web-deps: installing chromium"
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends chromium ||
    echo "install-web-deps: chromium could not be installed; the browser test will be skipped"
fi

# The sources, once.
mkdir -p "$W/src"
for pkg in libsdl2 libsdl2-mixer bullet imgui; do
  [ -f "$W/src/.$pkg" ] && continue
  (cd "$W/src" && apt-get source -d -qq "$pkg" >/dev/null) && touch "$W/src/.$pkg"
done

# npm packages at fixed versions, into the build folder only.
if [ ! -f "$W/node/.installed" ] || ! cmp -s "$root/web/package.json" "$W/node/package.json"; then
  mkdir -p "$W/node"
  cp "$root/web/package.json" "$W/node/package.json"
  (cd "$W/node" && npm install --no-audit --no-fund --ignore-scripts --loglevel=error)
  touch "$W/node/.installed"
fi
