#!/usr/bin/env bash
# Fuzzes every reader of outside input for SECONDS each (default 60), from the shipped files
# and the kept regression cases, in a libFuzzer build (the asan preset, built with clang).
#   scripts/fuzz.sh BUILD_DIR [SECONDS]
# New inputs that reach new code go to BUILD_DIR/fuzz/corpus/<target>/ (kept between runs). A
# crash stops that target, leaves its input in BUILD_DIR/fuzz/crashes/ and fails the run: copy
# it into tests/fuzz/<target>/ once mended, so every test run replays it.
set -uo pipefail
build=${1:?usage: fuzz.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
list="$build/fuzz/targets.txt"
[ -f "$list" ] || { echo "fuzz: $list is missing (build the asan preset first)"; exit 1; }
mkdir -p "$build/fuzz/crashes"
failed=()
while read -r binary cases seeds; do
  [ -n "$binary" ] || continue
  name=$(basename "$binary")
  corpus="$build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzz: $name for ${seconds}s"
  # -rss_limit_mb bounds what one input may allocate; -timeout flags an input that hangs.
  # shellcheck disable=SC2086
  if ! "$binary" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$build/fuzz/crashes/$name-" \
      "$corpus" "$cases" $seeds >"$build/fuzz/$name.log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$build/fuzz/$name.log"
  else
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$build/fuzz/$name.log" | tr '\n' ' '
    echo
  fi
done <"$list"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]} (inputs in $build/fuzz/crashes/)"
  exit 1
fi
echo "fuzz: no failures"
