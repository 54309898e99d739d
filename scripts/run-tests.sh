#!/usr/bin/env bash
# Runs every test of a build tree through CTest. Real-window tests need a display:
# without one they run under xvfb-run (or fall back to SDL's offscreen driver).
set -euo pipefail
build=${1:?usage: run-tests.sh BUILD_DIR}
jobs=$(nproc)
# Mesa's software rasteriser starts a thread per core in every GL process; with a test per core
# already running, more than two only spin.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
# LL_CTEST_EXCLUDE: a regular expression of tests to leave out of this run (CI's second pass).
exclude=()
[ -n "${LL_CTEST_EXCLUDE:-}" ] && exclude=(-E "$LL_CTEST_EXCLUDE")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s '-screen 0 1280x1024x24' ctest --test-dir "$build" --output-on-failure -j "$jobs" "${exclude[@]}"
fi
[ -z "${DISPLAY:-}" ] && export SDL_VIDEODRIVER=offscreen
exec ctest --test-dir "$build" --output-on-failure -j "$jobs" "${exclude[@]}"
