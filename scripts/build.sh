#!/usr/bin/env bash
# Configures and builds the project into build/ (or $BUILD_DIR).
#   build.sh [--run] [CMAKE_OPTION...] [-- TARGET...]
# --run installs only what the tool needs and builds only the given targets.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
deps=()
if [ "${1:-}" = "--run" ]; then deps=(--run); shift; fi
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
targets=()
for t in "$@"; do targets+=(--target "$t"); done
"$root/scripts/install-deps.sh" "${deps[@]}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
