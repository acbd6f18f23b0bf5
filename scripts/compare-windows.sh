#!/usr/bin/env bash
# Converts a small corpus with the Linux command line and with the Windows one
# under Wine and checks that both write the same bytes, in every format,
# resolution and mode, and in the cases where Windows differs: an output that
# replaces an earlier one, a failed run beside earlier outputs, a read-only
# folder, non-ASCII names, and a path with a drive letter and backslashes;
# then the preparation's settings over sources only it reads, and a set build.
#   compare-windows.sh LINUX_CLI WINDOWS_EXE
# Run as root it runs itself as nobody, for whom a read-only folder is one.
set -euo pipefail
linux="$(realpath "$1")"
windows="$(realpath "$2")"
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"

if [ "$(id -u)" -eq 0 ]; then
  work="$(mktemp -d)"
  # The programs and this script go along: the clone may lie where nobody
  # cannot reach. The Windows program's whole folder goes, its DLLs with it.
  mkdir "$work/bin"
  cp "$linux" "${BASH_SOURCE[0]}" "$work/bin/"
  cp -r "$(dirname "$windows")" "$work/windows"
  chown -R 65534:65534 "$work"
  status=0
  setpriv --reuid=65534 --regid=65534 --clear-groups env ZOVIRAVA_COMPARE_DIR="$work" \
    "$work/bin/$(basename "${BASH_SOURCE[0]}")" "$work/bin/$(basename "$linux")" "$work/windows/$(basename "$windows")" ||
    status=$?
  rm -rf "$work"
  exit "$status"
fi
work="${ZOVIRAVA_COMPARE_DIR:-}"
own_work=0
if [ -z "$work" ]; then
  work="$(mktemp -d)"
  own_work=1
fi
export HOME="$work" WINEPREFIX="$work/prefix" WINEDEBUG=-all
finish() {
  "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  if [ "$own_work" = 1 ]; then rm -rf "$work"; fi # a false test here would be the script's status
}
trap finish EXIT
"$wine" wineboot --init >"$work/wineboot.log" 2>&1

cd "$work"
mkdir src
# Sources: 16-bit mono, 8-bit mono, 16-bit stereo, headerless 8-bit data, and
# a non-ASCII name.
sox -R -n -r 8000 -b 16 -c 1 src/tone16.wav synth 0.25 sine 200-3000 vol 0.7
sox -R -n -r 11025 -b 8 -c 1 src/noise8.wav synth 0.2 pinknoise vol 0.5
sox -R -n -r 8000 -b 16 -c 2 src/stereo16.wav synth 0.2 sine 300 sine 500 vol 0.6
sox -R -n -t s8 -r 8000 -c 1 src/raw.sam synth 0.2 square 150 vol 0.5
cp src/tone16.wav "src/Grüße ä.wav"
sources=(tone16.wav noise8.wav stereo16.wav raw.sam "Grüße ä.wav")

failures=0
fail() {
  echo "compare-windows: $*" >&2
  failures=$((failures + 1))
}
# Runs both programs in src/ with the same arguments; Windows writes to
# win/CASE (given with backslashes), Linux to lin/CASE. Sets lin_status and
# win_status.
run_both() {
  local case="$1"
  shift
  mkdir -p "lin/$case" "win/$case"
  lin_status=0
  win_status=0
  (cd src && "$linux" convert -q --output-dir "../lin/$case" "$@") >"lin/$case.out" 2>"lin/$case.err" || lin_status=$?
  (cd src && "$wine" "$windows" convert -q --output-dir "..\\win\\$case" "$@") >"win/$case.out" 2>"win/$case.err" ||
    win_status=$?
}
same_trees() {
  local case="$1"
  if ! diff -r "lin/$case" "win/$case" >"$case.diff" 2>&1; then
    fail "$case: the outputs differ:"
    sed 's/^/  /' "$case.diff" >&2
  fi
}
same_status() {
  [ "$lin_status" = "$win_status" ] || fail "$1: exit status $lin_status on Linux, $win_status on Windows"
}

# Every format, resolution and mode over the whole corpus.
compared=0
for format in adpcm pcm; do
  for resolution in 8 9; do
    modes=(fast normal best)
    extras=(--preview --c-array)
    # A PCM file is what the chip plays: it has no preview; at 9 it has no
    # listing either, so no C header.
    if [ "$format" = pcm ]; then
      modes=(normal)
      extras=(--c-array)
      [ "$resolution" = 9 ] && extras=()
    fi
    for mode in "${modes[@]}"; do
      case="$format-$resolution-$mode"
      run_both "$case" --format "$format" --resolution "$resolution" --mode "$mode" "${extras[@]}" "${sources[@]}"
      same_status "$case"
      [ "$lin_status" = 0 ] || fail "$case: the Linux run failed ($(cat "lin/$case.err"))"
      same_trees "$case"
      compared=$((compared + $(find "lin/$case" -type f | wc -l)))
    done
  done
done

# Earlier outputs are replaced whole.
for side in lin win; do
  mkdir -p "$side/replace"
  for name in tone16_8N.adp tone16_8N.asm tone16_8N.h tone16_8N.wav; do
    head -c 100000 /dev/zero | tr '\0' 'x' >"$side/replace/$name"
  done
done
run_both replace --preview --c-array tone16.wav
same_status replace
same_trees replace
cmp -s lin/replace/tone16_8N.adp lin/adpcm-8-normal/tone16_8N.adp || fail "replace: not the fresh stream"

# A run that fails leaves the earlier outputs as they were: a float wave under
# the name of a source cannot be converted without the preparation.
mkdir -p fail-src
sox -R -n -r 8000 -b 32 -e floating-point -c 1 fail-src/tone16.wav synth 0.1 sine 300
for side in lin win; do
  mkdir -p "$side/failed"
  cp lin/adpcm-8-normal/tone16_8N.* "$side/failed/"
done
lin_status=0
win_status=0
(cd fail-src && "$linux" convert -q --preview --c-array --output-dir ../lin/failed tone16.wav) 2>lin/failed.err ||
  lin_status=$?
(cd fail-src && "$wine" "$windows" convert -q --preview --c-array --output-dir '..\win\failed' tone16.wav) \
  2>win/failed.err || win_status=$?
same_status failed
[ "$win_status" != 0 ] || fail "failed: the Windows run of a float wave succeeded"
same_trees failed
diff -r lin/adpcm-8-normal/ win/failed/ 2>&1 | grep -q tone16 &&
  fail "failed: the earlier outputs changed on Windows"

# A run that fails part way (a folder where the preview goes): the same files
# replaced and kept on both.
for side in lin win; do
  mkdir -p "$side/partly/tone16_8N.wav"
  echo earlier >"$side/partly/tone16_8N.adp"
done
run_both partly --preview tone16.wav
same_status partly
[ "$win_status" = 1 ] || fail "partly: exit status $win_status, not 1"
same_trees partly

# A read-only folder: nothing written, the same refusal.
mkdir -p lin/readonly win/readonly
chmod a-w lin/readonly win/readonly
run_both readonly tone16.wav
same_status readonly
[ "$win_status" = 1 ] || fail "readonly: exit status $win_status, not 1"
grep -q "Can't creat file" win/readonly.err || fail "readonly: Windows said: $(cat win/readonly.err)"
same_trees readonly

# A name too long for the folder: refused before anything is written.
long="$(printf 'n%.0s' $(seq 250))"
cp src/tone16.wav "src/$long.wav"
run_both long "$long.wav"
same_status long
[ "$win_status" = 1 ] || fail "long: exit status $win_status, not 1"
grep -q "Can't creat file" win/long.err || fail "long: Windows said: $(cat win/long.err)"
same_trees long
rm "src/$long.wav"

# Non-ASCII folder and name, and absolute paths with a drive letter and
# backslashes: the same bytes under the same names.
mkdir -p "lin/Ausgabe ö" "win/Ausgabe ö"
"$linux" convert -q --preview --c-array --output-dir "$work/lin/Ausgabe ö" "$work/src/Grüße ä.wav" "$work/src/raw.sam" ||
  fail "drive: the Linux run failed"
winpath="Z:${work//\//\\}"
"$wine" "$windows" convert -q --preview --c-array --output-dir "$winpath\\win\\Ausgabe ö\\" \
  "$winpath\\src\\Grüße ä.wav" "$winpath\\src\\raw.sam" 2>win/drive.err || fail "drive: $(cat win/drive.err)"
same_trees "Ausgabe ö"
[ -f "win/Ausgabe ö/Grüße ä_8N.h" ] || fail "drive: no Grüße ä_8N.h"

# The preparation: sources only the sound-file library reads (FLAC, Ogg
# Vorbis, float and 24-bit waves, stereo), each setting alone and together.
mkdir -p prep-src
sox -R -n -r 22050 -b 16 -c 2 prep-src/stereo.flac synth 0.3 sine 220 sine 330 vol 0.6 pad 0.1 0.1
sox -R -n -r 44100 -c 1 prep-src/quiet.ogg synth 0.3 sine 440 vol 0.05
sox -R -n -r 16000 -b 32 -e floating-point -c 1 prep-src/float.wav synth 0.3 sine 300-900 vol 0.4
sox -R -n -r 48000 -b 24 -c 1 prep-src/deep.wav synth 0.3 pinknoise vol 0.3 pad 0.05 0.05
prep_sources=(stereo.flac quiet.ogg float.wav deep.wav)
prep_settings=("" "--rate 8000" "--rate 11025 --mono" "--mono --normalize" "--normalize=-3" "--gain 2 --mono"
  "--trim" "--trim=-40 --dc" "--dither --resolution 8" "--rate 16000 --mono --normalize --trim --dither --dc")
prepared=0
for setting in "${prep_settings[@]}"; do
  case="prep${setting// /}"
  case="${case//=/}"
  mkdir -p "lin/$case" "win/$case"
  lin_status=0
  win_status=0
  # shellcheck disable=SC2086 # the setting is words
  (cd prep-src && "$linux" convert -q --prepare $setting --preview --c-array --output-dir "../lin/$case" \
    "${prep_sources[@]}") >"lin/$case.out" 2>"lin/$case.err" || lin_status=$?
  # shellcheck disable=SC2086
  (cd prep-src && "$wine" "$windows" convert -q --prepare $setting --preview --c-array --output-dir "..\\win\\$case" \
    "${prep_sources[@]}") >"win/$case.out" 2>"win/$case.err" || win_status=$?
  same_status "$case"
  [ "$lin_status" = 0 ] || fail "$case: the Linux run failed ($(cat "lin/$case.err"))"
  same_trees "$case"
  prepared=$((prepared + $(find "lin/$case" -type f | wc -l)))
done

# A sound set: the bank, its indexes and every sound's outputs, one sound
# prepared; then a second build that has nothing to do on either.
for side in lin win; do
  mkdir -p "$side/set/voice"
  cp src/tone16.wav src/noise8.wav "$side/set/"
  cp prep-src/stereo.flac "$side/set/voice/"
  cat >"$side/set/sounds.toml" <<'TOML'
[set]
output-dir = "out"
bank = "bank.bin"
align = 4

[defaults]
resolution = 8
mode = "normal"

[[sound]]
source = "tone16.wav"
[[sound]]
source = "noise8.wav"
mode = "fast"
[[sound]]
source = "voice/stereo.flac"
name = "VOICE"
prepare = true
rate = 8000
mono = true
normalize = true
TOML
done
lin_status=0
win_status=0
(cd lin/set && "$linux" build -q sounds.toml) >lin/set.out 2>lin/set.err || lin_status=$?
(cd win/set && "$wine" "$windows" build -q sounds.toml) >win/set.out 2>win/set.err || win_status=$?
same_status set
[ "$lin_status" = 0 ] || fail "set: the Linux build failed ($(cat lin/set.err))"
[ -f lin/set/bank.bin ] || fail "set: no bank"
# The bank and its indexes lie beside the set file, the sounds' outputs in
# out/; the record of what was built (a hidden file) names the tool's build
# and the sources' times, so it is left out.
for side in lin win; do
  (cd "$side/set" && { ls bank.*; find out -type f ! -name '.*'; } | sort) >"$side/set.files"
done
cmp -s lin/set.files win/set.files || fail "set: other files: $(diff lin/set.files win/set.files | tr '\n' ' ')"
while read -r name; do
  cmp -s "lin/set/$name" "win/set/$name" || fail "set: $name differs"
done <lin/set.files
(cd win/set && "$wine" "$windows" build -v sounds.toml) >win/set-again.out 2>&1 || fail "set: the second build failed"
for name in $(cat lin/set.files); do
  cmp -s "lin/set/$name" "win/set/$name" || fail "set: $name changed in the second build"
done

if [ "$failures" -gt 0 ]; then
  echo "compare-windows: $failures differences" >&2
  exit 1
fi
echo "compare-windows: $compared outputs of ${#sources[@]} sources in 10 settings and 7 cases, $prepared prepared outputs of ${#prep_sources[@]} sources in ${#prep_settings[@]} preparation settings, a set of $(wc -l <lin/set.files) files: the same bytes on Windows"
