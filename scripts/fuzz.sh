#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of
# seconds (default 60) on a copy of the seed corpus.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
"$root/scripts/install-deps.sh"
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOVIRAVA_BUILD_FUZZ=ON -DZOVIRAVA_BUILD_TESTS=OFF -DZOVIRAVA_BUILD_UI=OFF -DZOVIRAVA_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_source fuzz_decoder fuzz_listing fuzz_prepare
for target in fuzz_source fuzz_decoder fuzz_listing fuzz_prepare; do
  work="$build/corpus-$target"
  mkdir -p "$work"
  cp -n "$root"/fuzz/corpus/* "$work"/ 2>/dev/null || true
  # Seeds of a target's own layout (fuzz_prepare: an options byte, then a file).
  cp -n "$root"/fuzz/corpus-"$target"/* "$work"/ 2>/dev/null || true
  echo "== $target: ${seconds}s" >&2
  LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp" "$build/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/$target-" "$work" 2>"$build/$target.log" || { tail -n 60 "$build/$target.log" >&2; exit 1; }
  grep -E '^stat::number_of_executed_units|^Done' "$build/$target.log" >&2 || true
done
