#!/usr/bin/env bash
# Times `zovirava-cli convert` over a batch of 8 files with -j 1 and with -j 2
# and prints the speed-up. Usage: bench/cli-parallel.sh [path/to/zovirava-cli]
#   SECONDS_PER_FILE  length of each generated source (default 60)
#   MODE              fast or normal (default normal)
#   RUNS              timed runs of each command (default 3)
#   WORK_DIR          where sources and outputs go (default /dev/shm when it
#                     exists: outputs are flushed to disk before they are
#                     renamed into place, and on a slow disk that, not the
#                     coding, would be timed)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-${ZOVIRAVA_CLI:-$root/build/cli/zovirava-cli}}"
seconds="${SECONDS_PER_FILE:-60}"
mode="${MODE:-normal}"
runs="${RUNS:-3}"

if [ ! -x "$cli" ]; then
  echo "no zovirava-cli at $cli: build it first (scripts/build.sh) or give its path" >&2
  exit 2
fi

base="${WORK_DIR:-}"
if [ -z "$base" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
work="$(mktemp -d "${base:-${TMPDIR:-/tmp}}/zovirava-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/out1" "$work/out2" "$work/out3"

# The batch: 8 sources of 16-bit mono at 22050 Hz. sox makes tones with noise;
# without sox, raw 8-bit data from a fixed seed serves (the tool takes it as
# headerless samples).
samples=$((seconds * 22050))
for i in 1 2 3 4 5 6 7 8; do
  if command -v sox >/dev/null 2>&1; then
    sox -q -n -r 22050 -b 16 -c 1 "$work/src/take$i.wav" synth "$seconds" sine $((150 * i))-$((900 * i)) vol 0.8
  else
    LC_ALL=C awk -v n="$samples" -v s="$i" \
      'BEGIN { srand(s); for (k = 0; k < n; k++) printf "%c", int(rand() * 255) + 1 }' >"$work/src/take$i.sam"
  fi
done
sources=("$work"/src/*)

if ! command -v hyperfine >/dev/null 2>&1 && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hyperfine >/dev/null 2>&1 || true
fi

cmd1=("$cli" convert -q --mode "$mode" -j 1 --output-dir "$work/out1" "${sources[@]}")
cmd2=("$cli" convert -q --mode "$mode" -j 2 --output-dir "$work/out2" "${sources[@]}")
# The yardstick: two separate -j 1 processes on half the batch each. What they
# gain is what the machine can give two workers right now (other load, shared
# cores); -j 2 cannot do better than that.
half=$((${#sources[@]} / 2))
cmd3=(bash -c "$(printf '%q ' "$cli" convert -q --mode "$mode" -j 1 --output-dir "$work/out3" "${sources[@]:0:half}") & $(printf '%q ' "$cli" convert -q --mode "$mode" -j 1 --output-dir "$work/out3" "${sources[@]:half}") & wait")

echo "batch: ${#sources[@]} files of ${seconds} s, mode $mode, $(nproc) cores"
if command -v hyperfine >/dev/null 2>&1; then
  hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
    -n "one job (-j 1)" "$(printf '%q ' "${cmd1[@]}")" \
    -n "two jobs (-j 2)" "$(printf '%q ' "${cmd2[@]}")" \
    -n "two processes" "$(printf '%q ' "${cmd3[@]}")" >&2
  t1="$(awk -F, 'NR == 2 { print $2 }' "$work/times.csv")"
  t2="$(awk -F, 'NR == 3 { print $2 }' "$work/times.csv")"
  t3="$(awk -F, 'NR == 4 { print $2 }' "$work/times.csv")"
else
  # The best of several runs: the least disturbed by other work on the machine.
  best() {
    local best="" start end t
    for _ in $(seq "$runs"); do
      start="$(date +%s.%N)"
      "$@"
      end="$(date +%s.%N)"
      t="$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"
      if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best="$t"; fi
    done
    echo "$best"
  }
  t1="$(best "${cmd1[@]}")"
  t2="$(best "${cmd2[@]}")"
  t3="$(best "${cmd3[@]}")"
fi

if ! cmp -s <(cd "$work/out1" && cat -- *) <(cd "$work/out2" && cat -- *); then
  echo "the outputs of -j 1 and -j 2 differ" >&2
  exit 1
fi
awk -v a="$t1" -v b="$t2" -v c="$t3" 'BEGIN {
  printf "-j 1: %.3f s\n-j 2: %.3f s\nspeed-up: %.2fx\n", a, b, a / b
  printf "two -j 1 processes: %.3f s, %.2fx: what the machine gives two workers now\n", c, a / c
}'
