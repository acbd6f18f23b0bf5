#!/usr/bin/env bash
# Whole command-line conversions around the preparation: the 3-minute 44.1 kHz
# stereo FLAC prepared to 16 kHz mono at -1 dBFS and coded in Normal Mode,
# against Normal Mode conversions of the same sound as waves made by sox: the
# 16 kHz mono sound the preparation gives, and the 44.1 kHz stereo source.
# usage: bench/prepare-end-to-end.sh CLI FLAC [RUNS]   (needs sox)
set -euo pipefail
cli=$(realpath "$1"); flac=$(realpath "$2"); runs=${3:-5}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
sox "$flac" -r 16000 -c 1 -b 16 prepared.wav norm -1
sox "$flac" -b 16 stereo.wav
mkdir a b c
time_of() { /usr/bin/time -f "%e s wall, %U+%S s CPU, %M KB" "$@" 2>&1 >/dev/null | tail -1; }
for ((i = 0; i < runs; i++)); do
    echo "prepared FLAC:       $(time_of "$cli" convert -q --rate 16000 --mono --normalize --output-dir a "$flac")"
    echo "16 kHz mono wave:    $(time_of "$cli" convert -q --output-dir b prepared.wav)"
    echo "44.1 kHz stereo wave: $(time_of "$cli" convert -q --output-dir c stereo.wav)"
done
