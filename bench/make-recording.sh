#!/bin/sh
# Makes the benchmark's real recording: two spoken words that Debian ships with
# alsa-utils, resampled to 16 kHz mono, as raw signed 16-bit little-endian.
# Needs sox and alsa-utils (apt-get install sox alsa-utils).
set -eu
out=${1:-recording.raw}
dir=/usr/share/sounds/alsa
for f in "$dir/Front_Center.wav" "$dir/Front_Left.wav"; do
    [ -f "$f" ] || { echo "missing $f (apt-get install alsa-utils)" >&2; exit 1; }
done
command -v sox >/dev/null || { echo "sox not found (apt-get install sox)" >&2; exit 1; }
sox "$dir/Front_Center.wav" "$dir/Front_Left.wav" -t raw -r 16000 -e signed-integer -b 16 -c 1 -L "$out"
echo "$out: $(($(wc -c < "$out") / 2)) samples"
