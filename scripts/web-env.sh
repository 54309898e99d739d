# Sourced by the web scripts: what Debian's emscripten needs on this machine.
_ll_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
_ll_w=${LL_WEB_DEPS:-$_ll_root/build/webdeps}
# A node that is not Debian's misses Debian's node modules (acorn) otherwise.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# A private, writable copy of Debian's prebuilt sysroot (the system one is read-only).
export EM_CACHE=$_ll_w/emcache
if [ ! -d "$EM_CACHE" ]; then mkdir -p "$_ll_w" && cp -a /usr/share/emscripten/cache "$EM_CACHE"; fi
