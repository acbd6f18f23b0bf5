#!/bin/bash
# Peak resident memory and CPU time of whole "Best Mode" conversions against
# the source's length: the alsa-utils words at 44.1 kHz mono, repeated to the
# length with sox, converted at both resolutions with a preview and a report.
# usage: bench/best-memory.sh CLI MINUTES...   (needs sox and alsa-utils)
set -eu
CLI=$(realpath "$1"); shift
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
dir=/usr/share/sounds/alsa
sox "$dir/Front_Center.wav" "$dir/Front_Left.wav" "$dir/Rear_Right.wav" "$dir/Side_Left.wav" \
    -r 44100 -c 1 -b 16 "$work/words.wav"
mkdir "$work/o"
for minutes in "$@"; do
  # The words last about 4.6 s: enough repeats for the length, then cut to it.
  sox "$work/words.wav" "$work/speech.wav" repeat $((minutes * 14)) trim 0 "$minutes:00"
  for bits in 8 9; do
    out=$( { /usr/bin/time -f "%M %U %e" "$CLI" convert -q --mode best --resolution $bits --preview --report \
               --output-dir "$work/o" "$work/speech.wav" >/dev/null; } 2>&1 | tail -1)
    read -r kb user wall <<<"$out"
    echo "$minutes min, $bits-bit: peak $((kb / 1024)) MB, $user s CPU, $wall s wall"
    rm -f "$work/o"/*
  done
  rm -f "$work/speech.wav"
done
