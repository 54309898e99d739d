# The browser build's dependencies: the WebAssembly prefix scripts/build-web-deps.sh makes from
# Debian source packages (LL_WEB_PREFIX), and Debian's header-only libraries through a folder of
# links (LL_WEB_HEADERS). The same target names as the desktop's, so the libraries' CMake files
# do not change. Recast/Detour has no source package: in the browser the navigation is the npm
# build of that library, reached from engine/nav through JavaScript.
set(LL_WEB_PREFIX "" CACHE PATH "WebAssembly prefix of SDL2, SDL2_mixer, Bullet, imgui, stb")
set(LL_WEB_HEADERS "" CACHE PATH "Folder of links to Debian's header-only libraries")
if(NOT EXISTS "${LL_WEB_PREFIX}/lib/libSDL2.a" OR NOT EXISTS "${LL_WEB_HEADERS}")
  message(FATAL_ERROR "LL_WEB_PREFIX/LL_WEB_HEADERS: run scripts/build-web-deps.sh (make web does)")
endif()

function(ll_web_target name)
  cmake_parse_arguments(A "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${A_INCLUDES}"
                        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${A_INCLUDES}"
                        INTERFACE_LINK_LIBRARIES "${A_LIBS}" INTERFACE_COMPILE_DEFINITIONS "${A_DEFINES}")
endfunction()

set(P ${LL_WEB_PREFIX})
ll_web_target(SDL2::SDL2 INCLUDES ${P}/include ${P}/include/SDL2 LIBS ${P}/lib/libSDL2.a)
ll_web_target(SDL2_mixer::SDL2_mixer INCLUDES ${P}/include ${P}/include/SDL2 LIBS ${P}/lib/libSDL2_mixer.a)
ll_web_target(PkgConfig::BULLET INCLUDES ${P}/include/bullet
              LIBS ${P}/lib/libBulletDynamics.a ${P}/lib/libBulletCollision.a ${P}/lib/libLinearMath.a)
ll_web_target(PkgConfig::IMGUI INCLUDES ${P}/include/imgui LIBS ${P}/lib/libimgui.a)
ll_web_target(PkgConfig::STB INCLUDES ${LL_WEB_HEADERS} LIBS ${P}/lib/libstb.a)
# WebGL 2 through Emscripten's GLES 3 headers: no loader.
ll_web_target(PkgConfig::EPOXY)
ll_web_target(glm::glm INCLUDES ${LL_WEB_HEADERS})
ll_web_target(nlohmann_json::nlohmann_json INCLUDES ${LL_WEB_HEADERS})
ll_web_target(fmt::fmt INCLUDES ${LL_WEB_HEADERS} DEFINES FMT_HEADER_ONLY=1)
ll_web_target(spdlog::spdlog INCLUDES ${LL_WEB_HEADERS} DEFINES SPDLOG_FMT_EXTERNAL=1 FMT_HEADER_ONLY=1
              SPDLOG_HEADER_ONLY=1)
ll_web_target(CLI11::CLI11 INCLUDES ${LL_WEB_HEADERS})
ll_web_target(tweeny INCLUDES ${LL_WEB_HEADERS})
ll_web_target(recast)
