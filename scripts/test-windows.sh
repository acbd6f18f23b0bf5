#!/usr/bin/env bash
# The Windows cross build with its tests (scripts/build-windows.sh --tests),
# the tests run under Wine in a fresh prefix, then the byte comparison of the
# Windows command line with the Linux one (scripts/compare-windows.sh), the
# Windows one as a user has it: the zip unpacked into a folder of its own and
# nothing else. The Linux one is built into build/ first (scripts/test.sh
# builds on it later).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${WINDOWS_BUILD_DIR:-$root/build-windows}"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/build-windows.sh" --tests
prefix="$("$root/scripts/build-windows-deps.sh")"
version="$(sed -n 's/^project(Zovirava VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"

wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
home="$(mktemp -d)"
export WINEPREFIX="$home/prefix" WINEDEBUG=-all
cleanup() {
  "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
# Wine says what it sets up even with WINEDEBUG=-all; only a failure shows it.
if ! "$wine" wineboot --init >"$home/wineboot.log" 2>&1; then
  cat "$home/wineboot.log" >&2
  exit 1
fi
# The tests start from the build tree: the DLLs from the prefix.
(cd "$out/build" && WINEPATH="Z:${prefix//\//\\}\\bin" ctest --output-on-failure -j "$(nproc)")

unpacked="$home/unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$out/zovirava-cli-$version-windows-x86_64.zip")
BUILD_DIR="$build" "$root/scripts/build.sh" -- zovirava-cli
"$root/scripts/compare-windows.sh" "$build/cli/zovirava-cli" "$unpacked/zovirava-cli-$version-windows-x86_64/zovirava-cli.exe"
