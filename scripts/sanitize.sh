#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# then what runs on several threads under ThreadSanitizer: the command line's
# parallel batch, a set's build, "Best Mode"'s search with its states shared
# among threads, and the window's workers (a run, a set's build, the listening
# panel, playback). The window's workers hand everything over through a mutex
# (ui/WorkerMail.h), which ThreadSanitizer sees even though Qt is not built
# with it.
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
cmake --build "$tsan" -j "$(nproc)" --target zovirava-cli test_cli test_core test_codec \
  test_ui_listening test_ui_window_listening test_ui_run test_ui_sets test_ui_playback
# A report makes the process fail (exit status 66), so the command line under
# test and the test programs both fail on a race. The second-signal test is not
# here: a second Ctrl-C ends the process at once with its workers running, on
# purpose, which ThreadSanitizer reports as a thread leak. The window's tests
# start the command line as a child process (a fork of a process with threads,
# followed at once by exec), which die_after_fork=0 lets through.
(cd "$tsan" && TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 suppressions=$root/scripts/tsan-qt.supp" \
  ctest --output-on-failure -j "$(nproc)" \
  -R '^(ConvertTest\.(ParallelJobs|SharedOutputNames)|InterruptTest\.SignalStops|SetBuildTest\.|BestThreads\.|test_ui_(listening|window_listening|run|sets|playback)$)')
