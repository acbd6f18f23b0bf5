#!/usr/bin/env bash
# Runs two builds of zovirava-cli over the same small corpus in every setting
# and compares what they did: every output file byte for byte, stdout, stderr
# and the exit status. A restructuring must leave all of it unchanged.
#   compare-outputs.sh BASELINE_CLI CANDIDATE_CLI [WORK_DIR]
# Exit status 0 when everything matches, 1 when something differs.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BASELINE_CLI CANDIDATE_CLI [WORK_DIR]" >&2
  exit 2
fi
base_cli="$(realpath "$1")"
cand_cli="$(realpath "$2")"
work="${3:-$(mktemp -d)}"
mkdir -p "$work"
command -v sox >/dev/null || { echo "sox is needed to make the corpus" >&2; exit 2; }

corpus="$work/corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
# A short sweep with noise: every code of the search gets used.
make_source() { # name bits channels seconds
  sox -n -r 11025 -b "$2" -c "$3" "$corpus/$1" synth "$4" sine 200-3000 synth pinknoise mix vol 0.7 \
    fade 0.01 "$4" 0.02
}
make_source m8.wav 8 1 0.4
make_source m16.wav 16 1 0.4
make_source s8.wav 8 2 0.3
make_source s16.wav 16 2 0.3
# An odd number of samples: the last code byte is half used.
sox -n -r 8000 -b 16 -c 1 "$corpus/odd.wav" synth 1001s sine 440
# Headerless signed 8-bit data.
sox -n -r 8000 -b 8 -c 1 -e signed -t raw "$corpus/raw.sam" synth 0.2 sine 700
# A wave with no samples at all.
sox -n -r 8000 -b 16 -c 1 "$corpus/empty.wav" trim 0 0
sources=(m8.wav m16.wav s8.wav s16.wav odd.wav raw.sam empty.wav)

# One line per setting: the convert options.
settings=()
for format in adpcm pcm; do
  for resolution in 8 9; do
    modes=(normal)
    [ "$format" = adpcm ] && modes=(fast normal best)
    for mode in "${modes[@]}"; do
      common="--format $format --resolution $resolution --mode $mode -j 2"
      settings+=("$common")
      settings+=("$common --no-listing")
      settings+=("$common --c-array -v")
      if [ "$format" = adpcm ]; then
        settings+=("$common --preview --report --c-array")
      fi
      settings+=("$common --dry-run")
    done
  done
done
settings+=("--prepare --rate 8000 --mono --normalize --dither --preview --report")

# Runs one binary in every setting; each setting gets its own output folder,
# and the paths in the texts it prints are made relative to the work folder.
run_all() { # cli outdir
  local cli="$1" out="$2" n=0
  rm -rf "$out"
  mkdir -p "$out"
  for setting in "${settings[@]}"; do
    n=$((n + 1))
    local dir="$out/$n"
    mkdir -p "$dir/files"
    echo "$setting" >"$dir/setting"
    # shellcheck disable=SC2086
    (cd "$corpus" && "$cli" convert $setting --output-dir "$dir/files" "${sources[@]}" \
      >"$dir/stdout" 2>"$dir/stderr"; echo $? >"$dir/status") || true
    sed -i "s|$dir|DIR|g" "$dir/stdout" "$dir/stderr"
  done
  # decode goes over the baseline's own streams of one 8-bit and one 9-bit setting.
  mkdir -p "$out/decode"
  local set resolution stream name
  for set in "1 8" "21 9"; do
    read -r n resolution <<<"$set"
    for stream in "$base_out/$n/files/"*.adp; do
      [ -e "$stream" ] || continue
      name="$n-$(basename "$stream" .adp)"
      (set +e; "$cli" decode "$stream" -o "$out/decode/$name.wav" --resolution "$resolution" \
        >"$out/decode/$name.stdout" 2>"$out/decode/$name.stderr"; echo $? >"$out/decode/$name.status")
      sed -i "s|$base_out|BASE|g" "$out/decode/$name.stdout" "$out/decode/$name.stderr"
    done
  done
  (cd "$corpus" && "$cli" info "${sources[@]}" >"$out/info.stdout" 2>"$out/info.stderr"; echo $? >"$out/info.status") || true
}

base_out="$work/baseline"
cand_out="$work/candidate"
run_all "$base_cli" "$base_out"
run_all "$cand_cli" "$cand_out"

files=$(cd "$base_out" && find . -type f | wc -l)
if diff -r "$base_out" "$cand_out" >"$work/diff.txt"; then
  echo "identical: ${#settings[@]} settings x ${#sources[@]} sources, $files files compared ($work)"
  exit 0
fi
echo "DIFFERENT: see $work/diff.txt" >&2
head -40 "$work/diff.txt" >&2
exit 1
