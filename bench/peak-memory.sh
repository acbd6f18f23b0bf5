#!/bin/bash
# Peak resident memory of convert and decode against the source's length.
# usage: bench/peak-memory.sh CLI SECONDS [CHANNELS]   (44.1 kHz 16-bit noise, generated in a scratch folder)
set -e
CLI=$(realpath "$1"); SECONDS_LONG=$2; CHANNELS=${3:-2}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
bytes=$((SECONDS_LONG * 44100 * CHANNELS * 2))
python3 - "$work/src.wav" "$bytes" "$CHANNELS" <<'PY'
import struct, sys
path, size, ch = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", min(size + 36, 2**32 - 1)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, ch, 44100, 44100 * ch * 2, ch * 2, 16) + b"data" + struct.pack("<I", min(size, 2**32 - 1)))
    block = bytes((i * 7919) & 0xFF for i in range(1 << 20))
    while size > 0:
        f.write(block[:size]); size -= len(block)
PY
peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1; }
mkdir "$work/o"
for args in "--resolution 8 --mode fast" "--resolution 9 --mode normal --preview --report" \
            "--resolution 8 --mode normal --c-array" "--format pcm --resolution 8 --c-array" "--format pcm --resolution 9"; do
  kb=$( { /usr/bin/time -f "%M %e" "$CLI" convert -q $args --output-dir "$work/o" "$work/src.wav" >/dev/null; } 2>&1 | tail -1)
  echo "convert $args: peak ${kb% *} KB, ${kb#* } s"
done
kb=$( { /usr/bin/time -f "%M %e" "$CLI" decode "$work/o/src_9N.adp" -o "$work/o/back.wav"; } 2>&1 | tail -1)
echo "decode 9N: peak ${kb% *} KB, ${kb#* } s"
kb=$( { /usr/bin/time -f "%M %e" "$CLI" compare "$work/src.wav" "$work/o/back.wav" >/dev/null; } 2>&1 | tail -1)
echo "compare source with decoded 9N: peak ${kb% *} KB, ${kb#* } s"
