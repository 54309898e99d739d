# ll_library(NAME DEPS a b ... PKGS x y ...)
#   An object library of every .cpp in the calling folder. Component types register themselves
#   from static initialisers, so executables must take every object file: they link the whole
#   closure of our libraries directly (ll_link_whole), never through a static archive.
#   DEPS are other ll_ libraries; PKGS are third-party targets.
set(LL_WARNINGS -Wall -Wextra -Werror)
# g++ 12 at -O3 reports string concatenation as overlapping memcpy (-Wrestrict, GCC bug 105651),
# a false positive that would fail every release build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND LL_WARNINGS -Wno-restrict)
endif()
# clang (the sanitizer and fuzz build) warns about a few things g++ does not; g++'s -Werror
# build is the one that keeps the code warning-free, so these stay warnings there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND LL_WARNINGS -Wno-error=unused-private-field)
endif()
set_property(GLOBAL PROPERTY LL_ALL_LIBS "")

# The layers of game/, lowest first: "tier:folder". Folders of one tier may not build on
# each other; a folder builds only on lower tiers. Folders still to come are listed already.
set(LL_GAME_LAYERS 0:databank 1:levels 2:rendering 3:camera 4:money 5:ui 6:crowd 7:drawing 7:guards 8:devices
                   9:tutorial 10:services)
set(LL_GAME_FOLDERS "")
foreach(entry ${LL_GAME_LAYERS})
  string(REPLACE ":" ";" pair ${entry})
  list(GET pair 0 tier)
  list(GET pair 1 folder)
  list(APPEND LL_GAME_FOLDERS ${folder})
  set(LL_TIER_game_${folder} ${tier})
endforeach()

# Fails the configure step when a game_ library names one of an equal or higher tier.
function(ll_check_layers name deps)
  if(NOT name MATCHES "^game_")
    return()
  endif()
  if(NOT DEFINED LL_TIER_${name})
    message(FATAL_ERROR "${name}: game/ folder missing from LL_GAME_LAYERS (cmake/LootLoop.cmake)")
  endif()
  foreach(dep ${deps})
    if(dep MATCHES "^game_" AND NOT LL_TIER_${dep} LESS LL_TIER_${name})
      message(FATAL_ERROR "${name} may not build on ${dep}: the game's layers run "
                          "databank, levels, rendering, camera, money, ui, crowd, {drawing, guards}, devices, "
                          "tutorial, services")
    endif()
  endforeach()
endfunction()

function(ll_library name)
  cmake_parse_arguments(A "" "" "DEPS;PKGS" ${ARGN})
  ll_check_layers(${name} "${A_DEPS}")
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${LL_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS} ${A_PKGS})
  set_property(GLOBAL PROPERTY LL_DEPS_${name} "${A_DEPS}")
  set_property(GLOBAL APPEND PROPERTY LL_ALL_LIBS ${name})
endfunction()

# The libraries named and everything they depend on, each once.
function(ll_closure out)
  set(result "")
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo lib)
    if(NOT lib IN_LIST result)
      list(APPEND result ${lib})
      get_property(deps GLOBAL PROPERTY LL_DEPS_${lib})
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# ll_link_whole(TARGET libs...): links every object of the libraries and their dependencies.
function(ll_link_whole target)
  ll_closure(libs ${ARGN})
  foreach(lib ${libs})
    target_link_libraries(${target} PRIVATE ${lib})
  endforeach()
endfunction()

# ll_test(NAME LIBS ... [DISCOVERY_MODE PRE_TEST]): a GoogleTest binary of every .cpp in the
# calling folder. PRE_TEST lists its cases when CTest runs, for suites whose cases come from the
# assets (a room added to the catalogue is a new case without a rebuild).
function(ll_test name)
  cmake_parse_arguments(A "" "DISCOVERY_MODE" "LIBS" ${ARGN})
  if(NOT A_DISCOVERY_MODE)
    set(A_DISCOVERY_MODE POST_BUILD)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${LL_WARNINGS})
  # Test sources need no fuzzer coverage, and clang 14 cannot emit its tables for some of their
  # coroutines ("cannot represent a difference across sections").
  if(LL_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  ll_link_whole(${name} ${A_LIBS})
  target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE LL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       DISCOVERY_MODE ${A_DISCOVERY_MODE}
                       PROPERTIES ENVIRONMENT "LL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
