#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, only when something is
# missing. Works as root and through sudo.
#   install-deps.sh          everything: building, tests, benchmarks, sanitizers
#   install-deps.sh --run    only what building and starting the tool needs
#   install-deps.sh --windows only what the Windows cross build and its tests
#                            under Wine need (scripts/build-windows.sh)
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libgl1-mesa-dev
  libcli11-dev libsndfile1-dev libsoxr-dev libtomlplusplus-dev
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xauth sox alsa-utils hyperfine
  pulseaudio pulseaudio-utils
  flac vorbis-tools opus-tools ffmpeg
  # assemblers the listing dialects are tested with
  nasm z80asm cc65 sdcc binutils-arm-none-eabi binutils-m68k-linux-gnu
)
# The Windows cross build: MinGW-w64, GoogleTest's sources (built with the
# same compiler), Wine for its tests, zip for the package, sox for the corpus
# that compare-windows.sh converts; apt-get source's unpacker (dpkg-dev),
# make and pkg-config for the preparation's libraries built from Debian's
# sources (build-windows-deps.sh).
windows_packages=(
  cmake ninja-build make pkg-config libcli11-dev libtomlplusplus-dev
  g++-mingw-w64-x86-64-posix googletest wine64 zip unzip sox dpkg-dev
)

case "${1:-}" in
  --run) packages=("${build_packages[@]}") ;;
  --windows) packages=("${windows_packages[@]}") ;;
  *) packages=("${build_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing ${#missing[@]} Debian packages (on a fresh machine this takes a few minutes):" >&2
echo "  ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  run() { "$@"; }
elif command -v sudo >/dev/null 2>&1; then
  run() { sudo "$@"; }
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
run apt-get update
# apt's own progress lines show what it is doing; only its noise goes.
run apt-get install -y --no-install-recommends -o Dpkg::Progress-Fancy=0 -o APT::Color=0 "${missing[@]}" >&2
