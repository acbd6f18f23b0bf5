#!/usr/bin/env bash
# Builds the tool (the window and the command line, nothing else) and starts
# the window; without a display it says so and shows the command-line front
# end's usage instead. Files named after it are added to the playlist.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" --run -DZOVIRAVA_BUILD_TESTS=OFF -DZOVIRAVA_BUILD_BENCH=OFF -- zovirava zovirava-cli
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/ui/zovirava" ]; then
  exec "$build/ui/zovirava" "$@"
fi
echo "No display found: the window cannot open here. The command-line front end:" >&2
echo >&2
exec "$build/cli/zovirava-cli" --help
