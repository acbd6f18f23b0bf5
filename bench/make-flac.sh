#!/usr/bin/env bash
# Makes the preparation benchmark's source: 3 minutes (or SECONDS) of 44.1 kHz
# 16-bit stereo FLAC from the alsa-utils voice recordings and a tone sweep, so
# that the file has speech, music-like tones and pauses.
# usage: bench/make-flac.sh [OUT [SECONDS]]
set -euo pipefail
out=${1:-recording.flac}
seconds=${2:-180}
dir=/usr/share/sounds/alsa
for f in "$dir/Front_Center.wav" "$dir/Front_Left.wav" "$dir/Front_Right.wav"; do
    [ -f "$f" ] || { echo "missing $f (apt-get install alsa-utils)" >&2; exit 1; }
done
command -v sox >/dev/null || { echo "sox not found (apt-get install sox)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -D -n -r 44100 -c 2 -b 16 "$tmp/sweep.wav" synth 4 sine 100-4000 sine 220 gain -9
sox -D "$dir/Front_Center.wav" "$dir/Front_Left.wav" "$dir/Front_Right.wav" -r 44100 -c 2 -b 16 "$tmp/voice.wav"
sox -D "$tmp/voice.wav" "$tmp/sweep.wav" -C 5 "$out" repeat $((seconds / 3 + 1)) trim 0 "$seconds"
echo "$out: $(soxi -d "$out") $(soxi -r "$out") Hz $(soxi -c "$out") channels"
