#!/usr/bin/env bash
# Installs every package, builds Lumivex Selvo in release mode and starts it; arguments go to the application.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSELVO_TESTS=OFF -DSELVO_BENCHMARKS=OFF
cmake --build build/release --target LumivexSelvo
exec build/release/src/LumivexSelvo/LumivexSelvo "$@"
