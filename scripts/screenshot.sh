#!/bin/sh
# Takes PNG pictures of the window's pages (Explorer, Conversion), of the
# listening panel after a run (copy it to docs/listening-panel.png) and of the
# About dialog under a virtual X server.
#   scripts/screenshot.sh [output-folder] [build-folder]
# The build folder (default: build-ui) is configured and built when needed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-"$root/build-ui"}
out=${1:-"$build/screenshots"}

if [ ! -f "$build/CMakeCache.txt" ]; then
  if command -v ninja >/dev/null 2>&1; then
    cmake -S "$root" -B "$build" -G Ninja
  else
    cmake -S "$root" -B "$build"
  fi
fi
cmake --build "$build" -j2 --target zovirava-screenshot

mkdir -p "$out"
out=$(cd "$out" && pwd)
xvfb-run -a -s "-screen 0 1024x768x24" "$build/ui/zovirava-screenshot" "$out"
ls -1 "$out"/*.png
