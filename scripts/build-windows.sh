#!/usr/bin/env bash
# Cross-builds the command line for 64-bit Windows with MinGW-w64, with the
# preparation, against libsndfile and libsoxr built from Debian's sources by
# scripts/build-windows-deps.sh (kept in a cache folder outside the clone),
# into build-windows/ (or $WINDOWS_BUILD_DIR):
#   build/cli/zovirava-cli.exe
#   zovirava-cli-VERSION-windows-x86_64.zip   the program in a folder that
#     runs on Windows 10/11 as it is: the DLLs it loads, the licences,
#     README.md and LICENSE
#   build-windows.sh [--tests]
# --tests also builds the tests, with GoogleTest built from Debian's sources by
# the same compiler; scripts/test-windows.sh runs them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${WINDOWS_BUILD_DIR:-$root/build-windows}"
triple=x86_64-w64-mingw32
tests=OFF
[ "${1:-}" = "--tests" ] && tests=ON
"$root/scripts/install-deps.sh" --windows
prefix="$("$root/scripts/build-windows-deps.sh")"

toolchain="$root/cmake/mingw-w64-x86_64.cmake"
deps="$out/deps" # what the build finds besides the MinGW tree and the prefix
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
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
# Release at -O2: GCC 12 at -O3 warns falsely (-Wrestrict) on plain string assignments.
cmake -S "$root" -B "$out/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_FIND_ROOT_PATH="$deps;$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DZOVIRAVA_PREPARATION=ON -DZOVIRAVA_BUILD_UI=OFF -DZOVIRAVA_BUILD_BENCH=OFF -DZOVIRAVA_BUILD_TESTS="$tests" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >/dev/null
cmake --build "$out/build" -j "$(nproc)"

version="$(sed -n 's/^project(Zovirava VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
package="$out/zovirava-cli-$version-windows-x86_64"
rm -rf "$package" "$package.zip"
mkdir -p "$package"
cp "$out/build/cli/zovirava-cli.exe" "$package/"
# Every DLL it imports that Windows has not, from the prefix, and the DLLs
# those import, until none is missing.
imports() { $triple-objdump -p "$1" | sed -n 's/^\tDLL Name: //p'; }
system_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
# Media Foundation is missing on Windows' "N" editions: nothing may import it.
media_foundation='^(mf|mfplat|mfreadwrite|mfcore|evr|msdmo)\.dll$'
missing=0
while :; do
  added=0
  while read -r binary; do
    while read -r dll; do
      lower="$(echo "$dll" | tr 'A-Z' 'a-z')"
      if echo "$lower" | grep -qE "$media_foundation"; then
        echo "build-windows: $(basename "$binary") imports $dll, which Windows N editions lack" >&2
        missing=1
      elif [ -f "$package/$dll" ]; then
        :
      elif [ -f "$prefix/bin/$dll" ]; then
        cp "$prefix/bin/$dll" "$package/"
        added=1
      elif [ ! -f "$system_dlls/$lower" ] && [[ "$lower" != api-ms-win-* ]]; then
        echo "build-windows: $(basename "$binary") imports $dll, which neither Windows nor the prefix has" >&2
        missing=1
      fi
    done < <(imports "$binary")
  done < <(find "$package" -name '*.exe' -o -name '*.dll')
  [ "$added" = 1 ] || break
done
[ "$missing" = 0 ] || exit 1
find "$package" -name '*.exe' -o -name '*.dll' | xargs $triple-strip
cp "$root/README.md" "$root/LICENSE" "$package/"
cp -r "$prefix/licenses" "$package/licenses"
(cd "$out" && zip -q -r "$(basename "$package").zip" "$(basename "$package")")
echo "$package.zip"
