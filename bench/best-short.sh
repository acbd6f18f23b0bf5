#!/bin/bash
# Whole "Best Mode" conversions of one-second sound effects, as a firmware
# team converts them one file at a time: each is a fresh process, so the
# search's first writes to its memory count, unlike in zovirava-best-bench,
# which repeats one search in one process. Prints the fastest of RUNS
# conversions per sound, resolution and command line, "Normal Mode" beside.
# usage: bench/best-short.sh RUNS CLI [CLI...]   (needs sox and alsa-utils)
set -eu
runs=$1; shift
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
dir=/usr/share/sounds/alsa
fmt=(-r 16000 -c 1 -b 16)
sox -n "${fmt[@]}" "$work/noise.wav" synth 1 whitenoise vol 0.7
sox -n "${fmt[@]}" "$work/sweep.wav" synth 1 sine 100-7000 vol 0.9
sox -n "${fmt[@]}" "$work/square.wav" synth 1 square 200 vol 0.7
sox -n "${fmt[@]}" "$work/pluck.wav" synth 1 pluck C3 synth 1 pluck G3 vol 0.9
sox "$dir/Front_Center.wav" "${fmt[@]}" "$work/speech.wav" trim 0 1
mkdir "$work/o"
fastest() { # CLI MODE BITS FILE: the fastest wall time in ms
  local best=999999 ms
  for ((r = 0; r < runs; r++)); do
    local start=$(date +%s%N)
    "$1" convert -q --mode "$2" --resolution "$3" --output-dir "$work/o" "$4" >/dev/null
    ms=$((($(date +%s%N) - start) / 1000000))
    ((ms < best)) && best=$ms
  done
  echo "$best"
}
k=0
for cli in "$@"; do echo "#$((++k)): $cli"; done
printf "%-8s %4s %10s" sound bits normal/ms
for ((k = 1; k <= $#; k++)); do printf " %10s" "best#$k/ms"; done
echo
for sound in noise sweep square pluck speech; do
  for bits in 8 9; do
    printf "%-8s %4s %10s" "$sound" "$bits" "$(fastest "$1" normal $bits "$work/$sound.wav")"
    for cli in "$@"; do printf " %10s" "$(fastest "$cli" best $bits "$work/$sound.wav")"; done
    echo
  done
done
