#!/usr/bin/env bash
# Installs every package, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (warnings are errors), runs every test, then runs every fuzzing harness for 30 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSELVO_SANITIZE=ON -DSELVO_WERROR=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"
./scripts/fuzz.sh 30
