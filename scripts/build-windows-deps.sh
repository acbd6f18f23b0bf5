#!/usr/bin/env bash
# Cross-builds, from Debian's own source packages, what the Windows command
# line's preparation links to: libsndfile (with FLAC, Ogg, Vorbis, Opus,
# mpg123 and LAME inside) and libsoxr as DLLs, into a
# prefix in a cache folder outside the clone, named after the packages'
# versions and this script's own hash: a later run, or CI in a fresh clone,
# finds it there and builds nothing.
#   build-windows-deps.sh      prints the prefix (building it when missing)
# Cache: $ZOVIRAVA_CACHE, else /var/cache/zovirava when writable, else
# ${XDG_CACHE_HOME:-~/.cache}/zovirava. Parallelism: $ZOVIRAVA_JOBS, else nproc.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
triple=x86_64-w64-mingw32
jobs="${ZOVIRAVA_JOBS:-$(nproc)}"
sources=(libogg flac libvorbis opus mpg123 lame libsndfile libsoxr)

if [ -n "${ZOVIRAVA_CACHE:-}" ]; then
  cache="$ZOVIRAVA_CACHE"
elif mkdir -p /var/cache/zovirava 2>/dev/null && [ -w /var/cache/zovirava ]; then
  cache=/var/cache/zovirava
else
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/zovirava"
fi
mkdir -p "$cache"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
# apt-get source needs deb-src lines: those of the Debian mirror the machine
# already uses, written once beside its own list.
deb_src=/etc/apt/sources.list.d/zovirava-deb-src
if ! apt-get source --print-uris libogg >/dev/null 2>&1; then
  if [ ! -f "$deb_src.sources" ] && [ ! -f "$deb_src.list" ]; then
    # deb822 files (Debian 12's own) and one-line lists alike.
    for f in /etc/apt/sources.list.d/*.sources; do
      if [ -f "$f" ] && grep -qi '^URIs:.*debian' "$f"; then sed 's/^Types:.*/Types: deb-src/' "$f" && echo; fi
    done | as_root tee "$deb_src.sources" >/dev/null
    { grep -hE '^deb .*debian' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
      sed 's/^deb /deb-src /' | as_root tee "$deb_src.list" >/dev/null
  fi
  as_root apt-get update >/dev/null
fi

# The key: every source package's version, and this script and the toolchain
# file (their options and patches make the prefix too).
versions="$(apt-get source --print-uris "${sources[@]}" | grep -o "[^/']*\.dsc'" | tr -d "'" | sort)"
[ "$(echo "$versions" | wc -l)" = "${#sources[@]}" ] || {
  echo "build-windows-deps: not every source package was found: $versions" >&2
  exit 1
}
key="${ZOVIRAVA_DEPS_KEY:-$( (echo "$versions"; cat "${BASH_SOURCE[0]}" "$toolchain") | sha256sum | cut -c1-16)}"
prefix="$cache/windows-deps-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/windows-deps-$key.work"
mkdir -p "$work" "$prefix"
log="$work/build.log"
echo "build-windows-deps: building into $prefix (log: $log)" >&2
cd "$work"
if [ ! -f fetched ]; then
  apt-get source "${sources[@]}" >"$work/fetch.log" 2>&1 || { cat "$work/fetch.log" >&2; exit 1; }
  touch fetched
fi
srcdir() { find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

# Each step once: a stamp file marks it done, so that a failed build resumes.
step() {
  local name="$1"
  shift
  [ -f "$work/$name.done" ] && return 0
  local start=$SECONDS
  echo "build-windows-deps: $name" >&2
  if ! "$@" >>"$log" 2>&1; then
    echo "build-windows-deps: $name failed; the end of $log:" >&2
    tail -40 "$log" >&2
    exit 1
  fi
  echo "build-windows-deps: $name took $((SECONDS - start)) s" >&2
  touch "$work/$name.done"
}

export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
# _FORTIFY_SOURCE and the stack protector need libssp, which MinGW does not
# link by itself; the DLLs carry the C runtime's helpers, not libgcc's DLL.
cflags="-O2 -U_FORTIFY_SOURCE"
ldflags="-static-libgcc"
cmake_lib() {
  local name="$1"
  shift
  cmake -S "$(srcdir "$name")" -B "$work/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$cflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" "$@"
  cmake --build "$work/build-$name" -j "$jobs" --target install
}
autotools_lib() {
  local name="$1"
  shift
  mkdir -p "$work/build-$name"
  (cd "$work/build-$name" && CFLAGS="$cflags" LDFLAGS="$ldflags" "$(srcdir "$name")/configure" \
    --host="$triple" --prefix="$prefix" --disable-shared --enable-static "$@" &&
    find . -name Makefile -exec sed -i 's/-D_FORTIFY_SOURCE=[0-9]//g' {} + &&
    make -j "$jobs" && make install)
}

# The codecs, static, end up inside libsndfile's DLL.
step ogg cmake_lib libogg -DBUILD_SHARED_LIBS=OFF -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
step flac cmake_lib flac -DBUILD_SHARED_LIBS=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_FORTIFY_SOURCE=OFF -DWITH_STACK_PROTECTOR=OFF
step vorbis cmake_lib libvorbis -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF
# Debian's opus tarball has no CMake files; its configure adds _FORTIFY_SOURCE
# whatever it is told, hence the edit of the Makefiles above.
step opus autotools_lib opus --disable-doc --disable-extra-programs --disable-stack-protector
step mpg123 autotools_lib mpg123 --with-cpu=x86-64 --disable-components --enable-libmpg123 --disable-modules \
  --disable-network
step lame autotools_lib lame --disable-frontend --disable-decoder --disable-analyzer-hooks
# mpg123 uses the shell's path functions. FLAC's headers declare their functions as DLL imports unless told it is static.
sndfile() {
  cflags="$cflags -DFLAC__NO_DLL" cmake_lib libsndfile -DBUILD_SHARED_LIBS=ON -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON \
    -DINSTALL_MANPAGES=OFF -DCMAKE_SHARED_LINKER_FLAGS="$ldflags -static" -DCMAKE_C_STANDARD_LIBRARIES=-lshlwapi
}
step sndfile sndfile
soxr() {
  cmake_lib libsoxr -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF \
    -DWITH_LSR_BINDINGS=OFF
  # libsoxr writes its pkg-config file on Unix only.
  local version
  version="$(srcdir libsoxr)"
  version="${version##*-}"
  cat >"$prefix/lib/pkgconfig/soxr.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: soxr
Description: High quality, one-dimensional sample-rate conversion library
Version: $version
Libs: -L\${libdir} -lsoxr
Cflags: -I\${includedir}
EOF
}
step soxr soxr

# The sources' licences, for the zip.
licences() {
  mkdir -p "$prefix/licenses"
  local source
  for source in "${sources[@]}"; do
    cp "$(srcdir "$source")/debian/copyright" "$prefix/licenses/$source.copyright"
  done
  # The programs carry the MinGW-w64 runtime (linked in).
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$prefix/licenses/gcc-mingw-w64.copyright"
  cp /usr/share/doc/mingw-w64-common/copyright "$prefix/licenses/mingw-w64.copyright" 2>/dev/null ||
    cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$prefix/licenses/mingw-w64.copyright"
  echo "$versions" >"$prefix/licenses/SOURCES"
}
step licences licences

touch "$prefix/.complete"
# The build trees (several GB) are not needed any more.
cd "$cache" && rm -rf "$work"
echo "$prefix"
