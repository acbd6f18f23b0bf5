#!/usr/bin/env bash
# Cross-builds the command line for 64-bit Windows with MinGW-w64, without the
# preparation (libsndfile and libsoxr have no MinGW packages here), into
# build-windows/ (or $WINDOWS_BUILD_DIR):
#   build/cli/zovirava-cli.exe   runs alone: no MinGW DLL beside it
#   zovirava-cli-VERSION-windows-x86_64.zip   the program with the README
#   build-windows.sh [--tests]
# --tests also builds the tests of everything below ui/ with GoogleTest built
# from Debian's sources by the same compiler; scripts/test-windows.sh runs them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${WINDOWS_BUILD_DIR:-$root/build-windows}"
tests=OFF
[ "${1:-}" = "--tests" ] && tests=ON
"$root/scripts/install-deps.sh" --windows

toolchain="$root/cmake/mingw-w64-x86_64.cmake"
deps="$out/deps" # what the build finds besides the MinGW tree
mkdir -p "$deps/include"
# CLI11 is header-only: its folder alone, not all of the build machine's /usr/include.
ln -sfn /usr/include/CLI "$deps/include/CLI"
# toml++ likewise, used as headers only there.
ln -sfn /usr/include/toml++ "$deps/include/toml++"
if [ "$tests" = ON ] && [ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$out/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" >/dev/null
  cmake --build "$out/googletest" -j "$(nproc)" --target install >/dev/null
fi

wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
# Release at -O2: GCC 12 at -O3 warns falsely (-Wrestrict) on plain string assignments.
cmake -S "$root" -B "$out/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$deps" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DZOVIRAVA_PREPARATION=OFF -DZOVIRAVA_BUILD_UI=OFF -DZOVIRAVA_BUILD_BENCH=OFF -DZOVIRAVA_BUILD_TESTS="$tests" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >/dev/null
cmake --build "$out/build" -j "$(nproc)"

version="$(sed -n 's/^project(Zovirava VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
package="$out/zovirava-cli-$version-windows-x86_64"
rm -rf "$package" "$package.zip"
mkdir -p "$package"
cp "$out/build/cli/zovirava-cli.exe" "$package/"
x86_64-w64-mingw32-strip "$package/zovirava-cli.exe"
# Only DLLs of Windows itself may be named: anything else would have to lie beside it.
if x86_64-w64-mingw32-objdump -p "$package/zovirava-cli.exe" | grep "DLL Name" |
  grep -viE "(kernel32|msvcrt|shell32|user32|advapi32)\.dll"; then
  echo "zovirava-cli.exe needs the DLLs above, which Windows does not have" >&2
  exit 1
fi
cp "$root/README.md" "$package/README.md"
(cd "$out" && zip -q -r "$(basename "$package").zip" "$(basename "$package")")
echo "$package.zip"
