#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# then what runs on several threads under ThreadSanitizer: the command line's
# parallel batch, a set's build, the listening panel's computations and
# "Best Mode"'s search with its states shared among threads. The
# window's run and set-build tests are not in it yet: their queued calls hand
# results over through Qt's event queue, whose lock an uninstrumented Qt hides
# from ThreadSanitizer.
#   sanitize.sh            both
#   sanitize.sh --thread   only the ThreadSanitizer part
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

if [ "${1:-}" != "--thread" ]; then
  build="${SANITIZE_BUILD_DIR:-$root/build-asan}"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOVIRAVA_SANITIZE=ON \
    -DZOVIRAVA_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)"
  # Qt and the system libraries keep some allocations to the end of the process.
  (cd "$build" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$(nproc)")
fi

tsan="${TSAN_BUILD_DIR:-$root/build-tsan}"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOVIRAVA_SANITIZE_THREAD=ON \
  -DZOVIRAVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$tsan" -j "$(nproc)" --target zovirava-cli test_cli test_core test_codec test_ui_listening
# A report makes the process fail (exit status 66), so the command line under
# test and the test programs both fail on a race. The second-signal test is not
# here: a second Ctrl-C ends the process at once with its workers running, on
# purpose, which ThreadSanitizer reports as a thread leak.
(cd "$tsan" && TSAN_OPTIONS="halt_on_error=1 suppressions=$root/scripts/tsan-qt.supp" \
  ctest --output-on-failure -j "$(nproc)" \
  -R '^(ConvertTest\.(ParallelJobs|SharedOutputNames)|InterruptTest\.SignalStops|SetBuildTest\.|BestThreads\.|test_ui_listening$)')
