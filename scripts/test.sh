#!/usr/bin/env bash
# Builds the project with its tests and benchmarks and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
BUILD_DIR="$build" "$root/scripts/build.sh" -DZOVIRAVA_BUILD_TESTS=ON -DZOVIRAVA_BUILD_BENCH=ON "$@"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
