#!/bin/bash
# Peak resident memory of the preparation for a short wave of many channels:
# it should follow what the file holds, not channels times a block.
# usage: bench/prepare-channels.sh CLI [CHANNELS] [FRAMES]   (44.1 kHz 16-bit silence, in a scratch folder)
set -e
CLI=$(realpath "$1"); CHANNELS=${2:-1024}; FRAMES=${3:-10}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
python3 - "$work/many.wav" "$CHANNELS" "$FRAMES" <<'PY'
import struct, sys
path, ch, fr = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = bytes(2 * ch * fr)
with open(path, "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, ch, 44100, 44100 * ch * 2, ch * 2, 16) + b"data" + struct.pack("<I", len(data)) + data)
PY
mkdir "$work/o"
echo "source: $(stat -c %s "$work/many.wav") bytes, $CHANNELS channels, $FRAMES frames"
for args in "--prepare" "--rate 8000" "--rate 96000" "--rate 8000 --dc"; do
  kb=$( { /usr/bin/time -f "%M %e" "$CLI" convert -q $args --output-dir "$work/o" "$work/many.wav" >/dev/null; } 2>&1 | tail -1)
  echo "convert $args: peak ${kb% *} KB, ${kb#* } s"
done
