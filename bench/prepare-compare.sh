#!/usr/bin/env bash
# Converts each source with preparation under two builds of the command line
# and compares every file written, byte for byte, for a set of preparation
# options at 8 and 9 bits.
# usage: bench/prepare-compare.sh CLI_BEFORE CLI_AFTER SOURCE...
set -euo pipefail
before=$(realpath "$1"); after=$(realpath "$2"); shift 2
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
options=("" "--mono" "--rate 16000 --normalize" "--mono --trim --dither" "--dc --rate 11025 --normalize=-3 --trim=-50 --dither"
         "--dc --gain 9 --trim" "--dc --rate 48000")
same=0; differ=0
for source in "$@"; do
  for bits in 8 9; do
    for opts in "${options[@]}"; do
      for side in before after; do
        cli=$before; [ "$side" = after ] && cli=$after
        rm -rf "$work/$side"; mkdir "$work/$side"
        # shellcheck disable=SC2086
        "$cli" convert -q --prepare $opts --resolution "$bits" --preview --c-array --output-dir "$work/$side" "$source" \
          >"$work/$side.out" 2>&1 || true
      done
      if diff -r "$work/before" "$work/after" >/dev/null && diff "$work/before.out" "$work/after.out" >/dev/null; then
        same=$((same + 1)); result=same
      else
        differ=$((differ + 1)); result=DIFFER
      fi
      echo "$result  $(basename "$source") --resolution $bits --prepare $opts ($(ls "$work/after" | wc -l) files)"
    done
  done
done
echo "$same same, $differ differ"
