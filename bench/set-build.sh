#!/usr/bin/env bash
# Times `zovirava-cli build` of a set of many short sounds against `convert -j`
# of the same files into another folder, and prints the ratio: the record a
# build keeps must not make it cost more than the conversions themselves.
# Usage: bench/set-build.sh [path/to/zovirava-cli]
#   SOUNDS    sounds in the set (default 5000)
#   JOBS      -j of both commands (default 6)
#   RUNS      timed runs of each command, the best is kept (default 3)
#   WORK_DIR  where sources and outputs go (default /dev/shm when it exists:
#             outputs are flushed to disk before they are renamed into place)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-${ZOVIRAVA_CLI:-$root/build/cli/zovirava-cli}}"
sounds="${SOUNDS:-5000}"
jobs="${JOBS:-6}"
runs="${RUNS:-3}"

if [ ! -x "$cli" ]; then
  echo "no zovirava-cli at $cli: build it first (scripts/build.sh) or give its path" >&2
  exit 2
fi
base="${WORK_DIR:-}"
if [ -z "$base" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
work="$(mktemp -d "${base:-${TMPDIR:-/tmp}}/zovirava-set-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"

# Short sounds: 0.1 s of 8-bit mono at 8000 Hz, each its own bytes (a
# headerless wave body of a fixed seed behind one header).
LC_ALL=C awk -v n="$sounds" 'BEGIN {
  srand(7)
  for (s = 1; s <= n; s++) {
    file = sprintf("'"$work"'/src/s%05d.wav", s)
    printf "RIFF%c%c%c%cWAVEfmt %c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%cdata%c%c%c%c",
      36 + 800 - int((36 + 800) / 256) * 256, int((36 + 800) / 256), 0, 0,
      16, 0, 0, 0, 1, 0, 1, 0, 64, 31, 0, 0, 64, 31, 0, 0, 1, 0, 8, 0,
      800 - int(800 / 256) * 256, int(800 / 256), 0, 0 > file
    for (k = 0; k < 800; k++) printf "%c", 40 + int(rand() * 170) > file
    close(file)
  }
}'
{
  printf '[set]\noutput-dir = "out"\nbank = "bank.bin"\n'
  for f in "$work"/src/*.wav; do printf '\n[[sound]]\nsource = "src/%s"\n' "$(basename "$f")"; done
} >"$work/set.toml"

best() { # best wall time of the command over $runs runs, after a clean-up command
  local clean="$1" cmd="$2" t bestTime=""
  for _ in $(seq 1 "$runs"); do
    eval "$clean"
    local start end
    start=$(date +%s.%N)
    eval "$cmd"
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc)
    if [ -z "$bestTime" ] || [ "$(echo "$t < $bestTime" | bc)" = 1 ]; then bestTime=$t; fi
  done
  echo "$bestTime"
}

cd "$work"
build=$(best "rm -rf out bank.bin bank.h bank.inc" "'$cli' build -q -j $jobs set.toml")
noop=$(best ":" "'$cli' build -q -j $jobs set.toml")
convert=$(best "rm -rf conv; mkdir conv" "'$cli' convert -q -j $jobs --output-dir conv src/*.wav")
cmp -s out/s00001_8N.adp conv/s00001_8N.adp || { echo "build and convert wrote different streams" >&2; exit 1; }
printf 'sounds %s, -j %s: build %.2f s (nothing to do: %.2f s), convert %.2f s, build/convert %.2f\n' \
  "$sounds" "$jobs" "$build" "$noop" "$convert" "$(echo "$build / $convert" | bc -l)"
