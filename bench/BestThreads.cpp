// Both cores for one file: the search of a long source (a benchmark signal
// repeated to the length, at 44.1 kHz) on one thread, then on all the
// machine's threads (split in time, codec/BestSplit.h, and whether its parts
// were joined); wall and CPU time of each, the
// load average around them (the machine is shared), and whether the codes
// are the same.
#include "BestThreads.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BestSignals.h"
#include "base/Processors.h"
#include "codec/BestSearchDetail.h"

namespace {

// who: RUSAGE_SELF (all threads) or RUSAGE_THREAD (the calling one).
double CpuSeconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string Load() {
    std::ifstream file("/proc/loadavg");
    std::string one, five;
    file >> one >> five;
    return one + " " + five;
}

struct TTimed {
    std::vector<std::uint8_t> Codes;
    TBestStats Stats;
    double Wall = 0;
    double Cpu = 0;
    double CallerCpu = 0; // of the calling thread alone
};

TTimed Search(const TSignal& signal, int resolution, unsigned threads) {
    TBestOptions options;
    options.Isa = PreferredSearchIsa();
    options.Threads = threads;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    const double caller = CpuSeconds(RUSAGE_THREAD);
    TTimed timed;
    timed.Codes =
        resolution == 8
            ? FindOptimalCodes8With(options, kCodecTables8, signal.Samples8, {}, nullptr, &timed.Stats).Codes
            : FindOptimalCodes9With(options, kCodecTables9, signal.Samples16, {}, nullptr, &timed.Stats).Codes;
    timed.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timed.Cpu = CpuSeconds() - cpu;
    timed.CallerCpu = CpuSeconds(RUSAGE_THREAD) - caller;
    return timed;
}

} // namespace

int RunThreads(double minutes, int resolution, const char* name, unsigned threads) {
    const auto count = static_cast<std::size_t>(minutes * 60 * 44100);
    TSignal signal;
    for (const TSignal& each : Signals())
        if (each.Name == name) signal = each;
    if (signal.Samples16.empty()) {
        std::fprintf(stderr, "no signal %s\n", name);
        return 2;
    }
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = signal.Samples16[i % signal.Samples16.size()];
    signal.Samples16 = samples;
    signal.Samples8 = HighBytes(samples);
    if (threads == 0) threads = UsableProcessors();
    const std::string before = Load();
    const TTimed one = Search(signal, resolution, 1);
    const std::string between = Load();
    const TTimed all = Search(signal, resolution, threads);
    // On free cores the threads' wall time would be about that of the busiest
    // thread: the caller's CPU time or the helpers' (the rest).
    std::printf("%s, %.1f min, %d-bit: 1 thread %.1f s wall (%.1f s CPU); %u threads %.1f s wall (%.1f s CPU, "
                "%.1f s on the calling thread, %.2fx by the busiest thread's CPU time): "
                "%.2fx (%s); codes %s; load average (1 and 5 min) %s before, %s between, %s after\n",
                name, minutes, resolution, one.Wall, one.Cpu, threads, all.Wall, all.Cpu, all.CallerCpu,
                one.Cpu / std::max(all.CallerCpu, all.Cpu - all.CallerCpu), one.Wall / all.Wall,
                all.Stats.Joined ? "split in time, joined" : "not joined",
                one.Codes == all.Codes ? "identical" : "DIFFERENT", before.c_str(), between.c_str(), Load().c_str());
    return one.Codes == all.Codes ? 0 : 1;
}
