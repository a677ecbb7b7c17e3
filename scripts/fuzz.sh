#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer and UndefinedBehaviorSanitizer) into build/fuzz and
# runs every harness, in parallel, for SECONDS seconds each (default 30) from its committed seed corpus.
# Inputs found along the way are kept in build/fuzz/corpus/; crashing inputs in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
jobs=$(nproc)
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSELVO_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DSELVO_WERROR=ON
cmake --build build/fuzz -j "$jobs"

mkdir -p build/fuzz/artifacts
pids=()
names=()
for harness in build/fuzz/fuzz/fuzz-*; do
  name=${harness##*/fuzz-}
  corpora=("build/fuzz/corpus/$name")
  mkdir -p "${corpora[0]}"
  if [ -d "fuzz/corpus/$name" ]; then corpora+=("fuzz/corpus/$name"); fi
  "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts/$name-" "${corpora[@]}" >"build/fuzz/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

passed=0
failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$name.log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz $name: ${seconds}s, $runs runs, no failure"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED (log: build/fuzz/$name.log)"
    tail -n 40 "build/fuzz/$name.log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
