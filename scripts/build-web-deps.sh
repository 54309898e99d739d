#!/usr/bin/env bash
# Builds the WebAssembly prefix of the browser build once, from the Debian source packages
# scripts/install-web-deps.sh downloaded: SDL2 and SDL2_mixer (no codecs: our sounds are made
# at load), Bullet (the core libraries, single precision like libbullet-dev), Dear ImGui with
# its SDL2 and OpenGL ES 3 back ends, and stb's implementations. Header-only libraries come
# from /usr/include through a folder of links (/usr/include itself would hide Emscripten's libc).
# Each library leaves a stamp; a second run does nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
W=${LL_WEB_DEPS:-$root/build/webdeps}
P=$W/prefix H=$W/hdr S=$W/src B=$W/build
JOBS=${JOBS:-$(nproc)}
source "$root/scripts/web-env.sh"
mkdir -p "$P/lib" "$P/include" "$H" "$B"
# Small and fast enough: the libraries are built once and the game's hot loops are ours. Only
# the build itself is optimised: the configure checks (hundreds for SDL) link unoptimised,
# which saves minutes.
OPT="-O2 -DNDEBUG -ffp-contract=off"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

unpack() {  # unpack NAME ORIG_TARBALL_GLOB -> the folder it made
  local dir=$B/$1
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    tar xf $(ls $S/$2) -C "$dir" --strip-components=1
  fi
  echo "$dir"
}

cmake_lib() {  # cmake_lib NAME SOURCE_DIR cmake-args...
  local name=$1 src=$2
  shift 2
  [ -f "$P/.$name" ] && return 0
  echo "build-web-deps: $name"
  emcmake cmake -S "$src" -B "$B/$name-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$P" -DCMAKE_PREFIX_PATH="$P" -DCMAKE_FIND_ROOT_PATH="$P" \
    -DCMAKE_C_FLAGS_RELEASE="$OPT" -DCMAKE_CXX_FLAGS_RELEASE="$OPT" "${launcher[@]}" "$@" >"$B/$name.log"
  cmake --build "$B/$name-build" -j "$JOBS" >>"$B/$name.log"
  cmake --install "$B/$name-build" >>"$B/$name.log"
  touch "$P/.$name"
}

cmake_lib sdl2 "$(unpack sdl2 'libsdl2_*.orig.tar.*')" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF

mixer_src=$(unpack sdl2-mixer 'libsdl2-mixer_*.orig.tar.*')
cmake_lib sdl2-mixer "$mixer_src" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON

# Bullet: only the three libraries the game links (its soft bodies and inverse dynamics are not
# built), so no install step: the libraries and the headers are copied.
if [ ! -f "$P/.bullet" ]; then
  echo "build-web-deps: bullet"
  bsrc=$(unpack bullet 'bullet_*.orig.tar.*')
  emcmake cmake -S "$bsrc" -B "$B/bullet-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$OPT" -DCMAKE_CXX_FLAGS_RELEASE="$OPT" "${launcher[@]}" -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET3=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_GLUT=OFF >"$B/bullet.log"
  cmake --build "$B/bullet-build" -j "$JOBS" --target BulletDynamics BulletCollision LinearMath >>"$B/bullet.log"
  for l in BulletDynamics BulletCollision LinearMath; do
    cp "$(find "$B/bullet-build" -name "lib$l.a" | head -1)" "$P/lib/"
  done
  (cd "$bsrc/src" && find . -name '*.h' -exec install -D -m 644 {} "$P/include/bullet/{}" \;)
  touch "$P/.bullet"
fi

for d in glm nlohmann spdlog fmt CLI tweeny stb; do ln -sfn /usr/include/$d "$H/$d"; done

if [ ! -f "$P/.stb-imgui" ]; then
  echo "build-web-deps: stb, imgui"
  I=$(unpack imgui 'imgui_*.orig.tar.*')
  M=$B/misc
  mkdir -p "$M"
  printf '%s\n' '#define STB_IMAGE_IMPLEMENTATION' '#include <stb/stb_image.h>' \
    '#define STB_IMAGE_WRITE_IMPLEMENTATION' '#include <stb/stb_image_write.h>' \
    '#define STB_RECT_PACK_IMPLEMENTATION' '#include <stb/stb_rect_pack.h>' \
    '#define STB_TRUETYPE_IMPLEMENTATION' '#include <stb/stb_truetype.h>' >"$M/stb_impl.c"
  emcc $OPT -I"$H" -c "$M/stb_impl.c" -o "$M/stb_impl.o"
  rm -f "$P/lib/libstb.a" && emar rcs "$P/lib/libstb.a" "$M/stb_impl.o"
  objs=()
  for s in imgui imgui_draw imgui_tables imgui_widgets imgui_demo backends/imgui_impl_sdl backends/imgui_impl_opengl3; do
    o=$M/$(basename $s).o
    em++ $OPT -std=c++17 -I"$I" -I"$H" -I"$P/include/SDL2" -DIMGUI_IMPL_OPENGL_ES3 \
      -DIMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION '-DIMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>' \
      -DIMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION '-DIMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>' \
      -c "$I/$s.cpp" -o "$o" &
    objs+=("$o")
  done
  wait
  rm -f "$P/lib/libimgui.a" && emar rcs "$P/lib/libimgui.a" "${objs[@]}"
  mkdir -p "$P/include/imgui" && cp -r "$I"/*.h "$I/backends" "$P/include/imgui/"
  touch "$P/.stb-imgui"
fi
