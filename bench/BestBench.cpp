// "Best Mode" figures: samples per second of the exact search against the
// plain recursive "Normal Mode" search on the same signals, the SNR of Fast,
// Normal and Best, and the memory of long conversions.
//
//   ZOVIRAVA_BENCH_RECORDING=recording.raw zovirava-best-bench [--benchmark_repetitions=3]
//   zovirava-best-bench --snr
//   [ZOVIRAVA_BENCH_RECORDING=...] zovirava-best-bench --memory=MINUTES --resolution=8|9   (one run per process)
//   zovirava-best-bench --stop=SECONDS --resolution=8|9 [--stop-threads=N]
//   [ZOVIRAVA_BENCH_RECORDING=...] zovirava-best-bench --steady [...]   (BestSteady.cpp)
//   [ZOVIRAVA_BENCH_RECORDING=...] zovirava-best-bench --threads=MINUTES --resolution=8|9 --signal=NAME [--thread-count=N]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BestConverge.h"
#include "BestSignals.h"
#include "BestSteady.h"
#include "BestThreads.h"
#include "base/Processors.h"
#include "codec/BestSearchDetail.h"
#include "codec/Encoder.h"
#include "core/BlockCoders.h"
#include "support/CodecReference.h"
#include "support/WholeEncoder.h"

namespace {

// The plain "Normal Mode" search driven like the encoder drives it.
std::uint64_t PlainNormal(const TSignal& signal, int resolution) {
    // Folding each code in by order makes the result depend on the whole run of choices, so once
    // RunPlain hands it to DoNotOptimize no search can be dropped as unused.
    std::uint64_t sum = 0;
    if (resolution == 8) {
        const auto& s = signal.Samples8;
        // The first sample itself is the starting value and gets no code, so the loop begins at 1
        // and n samples give n - 1 codes. The signal must hold at least one sample.
        std::int8_t value = s[0], step = 0;
        for (std::size_t k = 1; k < s.size(); ++k) {
            const int code =
                ReferenceFindBestCode8(kCodecTables8, s, value, step, 2, static_cast<std::int32_t>(k)).Code;
            // Each search starts from the value and step a decoder would have reached, so both
            // move on with the chosen code before the next sample. The value goes first: it is
            // rebuilt with the step that was in force when the code was chosen, not the adapted
            // one.
            value = Reconstruct8(kCodecTables8, value, step, code);
            // Halving drops the lowest bit of the code, so codes 6 and 7 both adapt the step by
            // entry 3.
            step = AdaptStepIndex(kCodecTables8, step, code / 2);
            sum = sum * 31 + static_cast<std::uint64_t>(code);
        }
    } else {
        const auto& s = signal.Samples16;
        // At this resolution the running value is kept on the 16-bit scale, hence the factor of
        // 256 on the reduced first sample and the casts back to 16 bits.
        auto value = static_cast<std::int16_t>(FirstSample9(s[0]) * 256);
        std::int8_t step = 0;
        for (std::size_t k = 1; k < s.size(); ++k) {
            const int code =
                ReferenceFindBestCode9(kCodecTables9, s, value, step, 2, static_cast<std::int32_t>(k)).Code;
            value = static_cast<std::int16_t>(Reconstruct9(kCodecTables9, value, step, code));
            step = AdaptStepIndex(kCodecTables9, step, code / 2);
            sum = sum * 31 + static_cast<std::uint64_t>(code);
        }
    }
    return sum;
}

void RunPlain(benchmark::State& state, const TSignal* signal, int resolution) {
    for (auto _ : state) benchmark::DoNotOptimize(PlainNormal(*signal, resolution));
    // An item is one code, so a signal of 16,000 samples counts 15,999 per iteration. The count
    // comes from Samples16 at both resolutions, so Samples8 must have the same length for the
    // 8-bit rate to be right.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (signal->Samples16.size() - 1)));
}

// Also counts samples per second of wall time ("wall"), what sharing the
// states among threads (the "best-threads/" runs) is meant to raise.
void RunBest(benchmark::State& state, const TSignal* signal, int resolution, TSearchIsa isa, unsigned threads) {
    TBestOptions options;
    options.Isa = isa;
    options.Threads = threads;
    TBestStats stats;
    double wall = 0;
    for (auto _ : state) {
        // Wall time is taken by hand because the library bases items per second on the CPU time of
        // the main thread, unless a benchmark asks for real time. This figure lets one-thread and
        // many-thread runs be compared on the same footing.
        const auto start = std::chrono::steady_clock::now();
        const TBestCodes codes =
            resolution == 8 ? FindOptimalCodes8With(options, kCodecTables8, signal->Samples8, {}, nullptr, &stats)
                            : FindOptimalCodes9With(options, kCodecTables9, signal->Samples16, {}, nullptr, &stats);
        benchmark::DoNotOptimize(codes.Codes.data());
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const auto samples = static_cast<double>(state.iterations() * (signal->Samples16.size() - 1));
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    // Both numbers are totals over the iterations, so the quotient is already a rate and is stored
    // as a plain counter; marking it as a rate would divide it by time again.
    state.counters["wall"] = samples / wall;
    state.counters["width"] = stats.Width;
    state.counters["passes"] = stats.Passes;
    state.counters["fallback"] = stats.CheckpointFallback;
    state.counters["rollbacks"] = stats.Rollbacks;
}

// The same as the conversion runs it: samples and codes in pages, here small
// ones (4,096 samples, two in memory) so that most go to the scratch file.
void RunBestPaged(benchmark::State& state, const TSignal* signal, int resolution) {
    // The pages are filled before the timed loop, so the figure covers the search and its page
    // traffic but not the writing of the samples. A signal of 16,000 samples takes four pages of
    // 4,096, the last one partly filled, of which two stay in memory.
    TBestPageShape shape = BestPagesOnDisk();
    shape.Elements = 4096;
    shape.InMemory = 2;
    TBestPaged<std::int8_t> samples8(shape);
    TBestPaged<std::int16_t> samples16(shape);
    samples8.Append(signal->Samples8);
    samples16.Append(signal->Samples16);
    TBestPaged<std::uint8_t> codes;
    for (auto _ : state) {
        const bool done = resolution == 8 ? FindOptimalCodes8Paged(kCodecTables8, samples8, codes, {}, nullptr)
                                          : FindOptimalCodes9Paged(kCodecTables9, samples16, codes, {}, nullptr);
        benchmark::DoNotOptimize(done);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (signal->Samples16.size() - 1)));
}

// Prints the usual console table through its base class and keeps one rate per benchmark name, so
// that PrintRatios can set the variants of a signal side by side once all have run.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Failed runs and aggregates other than the median are passed over. With three
            // repetitions the first run's rate is stored, the next two find the name taken, and
            // the median, reported after them, replaces it. Without repetitions the single run
            // stands.
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median)) continue;
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end() && (median || !Rates.contains(run.run_name.str())))
                Rates[run.run_name.str()] = it->second.value;
            const auto wall = run.counters.find("wall");
            // The same rule as for the rates; plain and paged runs set no such counter and so
            // never enter this map.
            if (wall != run.counters.end() && (median || !Walls.contains(run.run_name.str())))
                Walls[run.run_name.str()] = wall->second.value;
        }
    }
    void PrintRatios() const {
        std::printf("\n%-18s %15s %15s %10s %15s %10s %15s %10s\n", "signal/resolution", "plain normal/s", "best/s",
                    "best/plain", "best paged/s", "paged/best", "best port./s", "port./plain");
        for (const auto& [name, rate] : Rates) {
            if (name.rfind("plain-normal/", 0) != 0) continue;
            // What follows the 13 characters of the prefix is the signal, the resolution and the
            // library's own suffix for the minimum time. The other variants are looked up with
            // that suffix still on, so they must be registered with the same MinTime or they are
            // not found.
            std::string rest = name.substr(13);
            const auto best = Rates.find("best/" + rest);
            const auto port = Rates.find("best-portable/" + rest);
            const auto paged = Rates.find("best-paged/" + rest);
            // A filter on the command line may leave variants out. Without the one-thread search
            // there is nothing to compare and the row is dropped; a missing portable or paged run
            // only shows as 0.
            if (best == Rates.end()) continue;
            const double p = port == Rates.end() ? 0 : port->second;
            const double g = paged == Rates.end() ? 0 : paged->second;
            // Cut only now, for printing, after the lookups that need the full name. A name
            // without the suffix stays whole, as a failed find gives npos.
            rest = rest.substr(0, rest.find("/min_time"));
            std::printf("%-18s %15.0f %15.0f %9.2fx %15.0f %9.2fx %15.0f %9.2fx\n", rest.c_str(), rate, best->second,
                        best->second / rate, g, g / best->second, p, p / rate);
        }
        std::printf("best search build: %s\n", SearchIsaName(PreferredSearchIsa()));
        std::printf("\n%-18s %15s %15s %15s %10s\n", "signal/resolution", "plain normal/s", "best wall/s",
                    "threads wall/s", "threads/1");
        for (const auto& [name, wall] : Walls) {
            if (name.rfind("best-threads/", 0) != 0) continue;
            std::string rest = name.substr(13);
            // The threaded runs use real time, which the library adds to their names as a further
            // suffix. It has to go before the one-thread and plain runs can be found; the minimum
            // time stays until after the lookups.
            rest = rest.substr(0, rest.find("/real_time"));
            const auto one = Walls.find("best/" + rest);
            const auto plain = Rates.find("plain-normal/" + rest);
            if (one == Walls.end()) continue;
            rest = rest.substr(0, rest.find("/min_time"));
            // Both are samples per second of wall time, so a ratio above 1 means the threads
            // helped: 300,000 against 100,000 prints 3.00x.
            std::printf("%-18s %15.0f %15.0f %15.0f %9.2fx\n", rest.c_str(), plain == Rates.end() ? 0.0 : plain->second,
                        one->second, wall, wall / one->second);
        }
        std::printf("threads: %u\n", std::thread::hardware_concurrency());
    }

private:
    std::map<std::string, double> Rates;
    std::map<std::string, double> Walls;
};

// The signal-to-noise ratio in decibels of a preview against its source. The bias is the preview's
// value for silence: with 128, a preview of 130 stands for 2, and against a sample of 3 the error
// is 1. The preview must be at least as long as the source.
template <class TSample, class TPreview>
double Snr(const std::vector<TSample>& s, const std::vector<TPreview>& preview, int bias) {
    double signal = 0, noise = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const double e = static_cast<double>(s[k]) - (static_cast<double>(preview[k]) - bias);
        signal += static_cast<double>(s[k]) * s[k];
        noise += e * e;
    }
    // A perfect preview would divide by zero, so it is reported as infinite. Otherwise a signal
    // energy of 10,000 over a noise energy of 100 gives 20 dB.
    return noise == 0 ? INFINITY : 10 * std::log10(signal / noise);
}

void PrintSnr() {
    std::printf("%-10s %4s %10s %10s %10s %12s\n", "signal", "bits", "Fast dB", "Normal dB", "Best dB", "Best-Normal");
    for (const TSignal& signal : Signals())
        for (int resolution : {8, 9}) {
            double snr[3];
            // Modes 0 and 1 are Fast and Normal, which the ordinary encoder takes as 1 and 2; mode
            // 2 is the exact search with an entry point of its own. The buffers are declared
            // inside the loop so that each mode starts with empty ones.
            for (int mode = 0; mode < 3; ++mode) {
                std::vector<std::uint8_t> stream, preview8;
                std::vector<std::int16_t> preview9;
                if (resolution == 8) {
                    if (mode < 2)
                        EncodeAdpcm8(kCodecTables8, signal.Samples8, mode + 1, stream, preview8, {});
                    else
                        EncodeAdpcmBest8(kCodecTables8, signal.Samples8, stream, preview8, {}, nullptr);
                    // The 8-bit preview is unsigned around 128 while the samples are signed; the
                    // 9-bit preview below is signed already and needs no bias.
                    snr[mode] = Snr(signal.Samples8, preview8, 128);
                } else {
                    if (mode < 2)
                        EncodeAdpcm9(kCodecTables9, signal.Samples16, mode + 1, stream, preview9, {});
                    else
                        EncodeAdpcmBest9(kCodecTables9, signal.Samples16, stream, preview9, {}, nullptr);
                    snr[mode] = Snr(signal.Samples16, preview9, 0);
                }
            }
            std::printf("%-10s %4d %10.2f %10.2f %10.2f %+12.2f\n", signal.Name.c_str(), resolution, snr[0], snr[1],
                        snr[2], snr[2] - snr[1]);
        }
}

// The highest resident size the process has had so far, read from Linux's status file, or -1 where
// that line can't be read. It never falls by itself, so a second search in the same process would
// show the peak of the larger one; hence one run per process.
long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The recording repeated to count samples, or the speech-like noise when
// there is no recording.
std::vector<std::int16_t> LongSource(std::size_t count, const char** name) {
    // The variable is tested first, so ReadRecording is called only when a recording has been
    // named. An empty result falls back to the noise, which also keeps the modulo below from
    // dividing by zero.
    const std::vector<std::int16_t> recording =
        std::getenv("ZOVIRAVA_BENCH_RECORDING") ? ReadRecording() : std::vector<std::int16_t>{};
    if (recording.empty()) {
        *name = "speech-like noise";
        return Bursts(count, 2);
    }
    *name = "the recording, repeated";
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = recording[i % recording.size()];
    return out;
}

// The search of a long source at 44.1 kHz, beside its samples and codes.
int RunMemory(double minutes, int resolution) {
    // Ten minutes come to 26,460,000 samples.
    const auto count = static_cast<std::size_t>(minutes * 60 * 44100);
    const char* source = nullptr;
    const std::vector<std::int16_t> s16 = LongSource(count, &source);
    std::vector<std::uint8_t> stream;
    TBestOptions options;
    options.Isa = PreferredSearchIsa();
    TBestStats stats;
    // Taken once the 16-bit source exists, so the growth after it belongs to the search and, at 8
    // bits, to the copy made by HighBytes as well.
    const long before = PeakKilobytes();
    // The process's CPU time, summed over its threads, rather than elapsed time.
    const std::clock_t started = std::clock();
    std::size_t codes = 0;
    if (resolution == 8) {
        const std::vector<std::int8_t> s8 = HighBytes(s16);
        codes = FindOptimalCodes8With(options, kCodecTables8, s8, {}, nullptr, &stats).Codes.size();
    } else {
        codes = FindOptimalCodes9With(options, kCodecTables9, s16, {}, nullptr, &stats).Codes.size();
    }
    std::printf("%s: ", source);
    std::printf("%.0f min, %zu samples, %d-bit: search state %.1f MB, process peak %.1f MB (before search %.1f MB), "
                "width %d, passes %d, checkpoint fallback %s, codes %zu, %.0f s CPU\n",
                minutes, count, resolution, stats.StateBytes / 1048576.0, PeakKilobytes() / 1024.0, before / 1024.0,
                stats.Width, stats.Passes, stats.CheckpointFallback ? "yes" : "no", codes,
                static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC);
    return 0;
}

// One whole run of a search, its progress figures timed: the longest gap
// between two figures against the mean time of 1 % (the run over 100), the
// largest step, and figures that went back (none should).
template <class TSearch> void TimeFigures(const char* what, TSearch search) {
    using TClock = std::chrono::steady_clock;
    const TClock::time_point start = TClock::now();
    // Starting from the call itself makes the wait for the first figure count as a gap. The time
    // from the last figure to the return is in the whole run's time only, not in the longest gap.
    TClock::time_point last = start;
    double longest = 0, later = 0; // later: from the first 1 % on, past the search's costly start
    int previous = 0, largest = 0, longestTo = 0, back = 0, figures = 0, overHalf = 0;
    search(
        [&](int percent) {
            // These counters are plain variables without a lock, so the figures must arrive one at
            // a time.
            const TClock::time_point now = TClock::now();
            const double gap = std::chrono::duration<double>(now - last).count();
            if (gap > longest) {
                longest = gap;
                longestTo = percent;
            }
            // The gap is judged by the figure before it: one that ends at 1 % is still part of the
            // start, while the one from 1 % to 2 % counts.
            if (previous >= 1) later = std::max(later, gap);
            overHalf += gap > 0.5 ? 1 : 0;
            largest = std::max(largest, percent - previous);
            back += percent < previous ? 1 : 0;
            previous = percent;
            last = now;
            ++figures;
        },
        nullptr);
    const double wall = std::chrono::duration<double>(TClock::now() - start).count();
    // In a run of 50 s the mean 1 % takes 0.5 s, so a longest gap of 1.25 s prints as 2.5x.
    std::printf("%s: whole run %.1f s wall, %d figures; longest gap %.2f s (to %d %%), %.1fx the mean 1 %% "
                "(%.3f s); from 1 %% on %.2f s, %.1fx; gaps over 0.5 s: %d; largest step %d %%; back: %d\n",
                what, wall, figures, longest, longestTo, longest / (wall / 100), wall / 100, later,
                later / (wall / 100), overHalf, largest, back);
}

// Stop and progress: the search of SECONDS of 44.1 kHz white noise (the
// slowest kind of sound) in a thread, stopped after 0.2, 1 and 3 s: the wall
// time from the stop to the return; then one whole run with its figures
// timed. At 9 bits also a source whose loud noise comes only in its last
// quarter, so that the 16-bit pass hands over to 32 bits late. threads > 1:
// as the window searches, a long source split in time.
int RunStop(double seconds, int resolution, unsigned threads) {
    TBestOptions options;
    options.Isa = PreferredSearchIsa();
    options.Threads = threads;
    const auto count = static_cast<std::size_t>(seconds * 44100);
    // The fixed seed gives the same noise on every run, so timings can be compared between runs.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> dist(-32768, 32767);
    std::vector<std::int16_t> s16(count);
    for (auto& s : s16) s = static_cast<std::int16_t>(dist(random));
    const std::vector<std::int8_t> s8 = HighBytes(s16);
    using TClock = std::chrono::steady_clock;
    // One call for both uses: the stop test passes a flag and no progress, TimeFigures a progress
    // callback and a null flag.
    const auto search = [&](const TProgressFn& progress, const std::atomic<bool>* cancel) {
        return resolution == 8 ? FindOptimalCodes8With(options, kCodecTables8, s8, progress, cancel)
                               : FindOptimalCodes9With(options, kCodecTables9, s16, progress, cancel);
    };
    for (double after : {0.2, 1.0, 3.0}) {
        // A fresh flag for each delay, as one left set would stop the next search at once.
        std::atomic<bool> cancel{false};
        TClock::time_point stopped;
        bool cancelled = false;
        std::thread worker([&] { cancelled = search({}, &cancel).Cancelled; });
        std::this_thread::sleep_for(std::chrono::duration<double>(after));
        // The clock is read before the flag is set, so the printed time covers the whole way from
        // the request to the joined thread. The result is read only after join, which makes the
        // worker's write visible here. A search that ended before the stop is marked as finished,
        // since its time says nothing about stopping.
        stopped = TClock::now();
        cancel = true;
        worker.join();
        std::printf("%d-bit noise, %.0f s: stopped after %.1f s, returned %.1f ms later%s\n", resolution, seconds,
                    after, std::chrono::duration<double, std::milli>(TClock::now() - stopped).count(),
                    cancelled ? "" : " (had finished)");
    }
    char what[64];
    std::snprintf(what, sizeof what, "%d-bit noise, %.0f s", resolution, seconds);
    TimeFigures(what, search);
    if (resolution == 9) {
        // The first three quarters are the same noise divided by 64, which keeps them within -512
        // to 511; the last quarter is at full range. With 441,000 samples the change comes at
        // 330,750.
        std::vector<std::int16_t> late(count);
        for (std::size_t k = 0; k < count; ++k)
            late[k] = k < count * 3 / 4 ? static_cast<std::int16_t>(s16[k] / 64) : s16[k];
        std::snprintf(what, sizeof what, "9-bit quiet, loud last quarter, %.0f s", seconds);
        // The shared call above is tied to the even noise, so this source needs its own.
        TimeFigures(what, [&](const TProgressFn& progress, const std::atomic<bool>* cancel) {
            return FindOptimalCodes9With(options, kCodecTables9, late, progress, cancel);
        });
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int resolution = 8;
    const char* signal = "recording";
    unsigned stopThreads = 1;
    unsigned threadCount = 0; // all the machine's
    // The options are read in a pass of their own, so that they may stand before or after the mode
    // they belong to.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--resolution=", 13) == 0) resolution = std::atoi(argv[i] + 13);
        if (std::strncmp(argv[i], "--signal=", 9) == 0) signal = argv[i] + 9;
        if (std::strncmp(argv[i], "--stop-threads=", 15) == 0) stopThreads = std::atoi(argv[i] + 15);
        if (std::strncmp(argv[i], "--thread-count=", 15) == 0) threadCount = std::atoi(argv[i] + 15);
    }
    // The first mode found wins, so the order matters where a name has two uses: "--steady
    // --threads=4" is a steady run on four threads, but "--threads=4 --steady" starts RunThreads
    // with 4 minutes.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--steady") == 0) return RunSteady(argc, argv);
        if (std::strcmp(argv[i], "--snr") == 0) {
            PrintSnr();
            return 0;
        }
        if (std::strncmp(argv[i], "--memory=", 9) == 0) return RunMemory(std::atof(argv[i] + 9), resolution);
        if (std::strncmp(argv[i], "--stop=", 7) == 0)
            return RunStop(std::atof(argv[i] + 7), resolution, std::max(stopThreads, 1u));
        if (std::strncmp(argv[i], "--threads=", 10) == 0)
            return RunThreads(std::atof(argv[i] + 10), resolution, signal, threadCount);
        if (std::strncmp(argv[i], "--converge=", 11) == 0)
            return RunConverge(static_cast<std::size_t>(std::atol(argv[i] + 11)));
    }
    benchmark::Initialize(&argc, argv);
    // The benchmarks registered below keep pointers to these elements and run only later, so the
    // vector must neither change nor go away before they are done.
    static const std::vector<TSignal> signals = Signals();
    for (const TSignal& signal : signals) {
        for (int bits : {8, 9}) {
            // The shared tail of the names is what PrintRatios matches the variants by; the
            // prefixes below must stay as it spells them.
            const std::string rest = signal.Name + "/" + std::to_string(bits) + "bit";
            benchmark::RegisterBenchmark(("plain-normal/" + rest).c_str(), RunPlain, &signal, bits)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3);
            benchmark::RegisterBenchmark(("best/" + rest).c_str(), RunBest, &signal, bits, PreferredSearchIsa(), 1u)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3);
            // Real time is needed here: the main thread's CPU time would leave out the work of the
            // other threads and make the rate look too high.
            benchmark::RegisterBenchmark(("best-threads/" + rest).c_str(), RunBest, &signal, bits, PreferredSearchIsa(),
                                         UsableProcessors())
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("best-paged/" + rest).c_str(), RunBestPaged, &signal, bits)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3);
            benchmark::RegisterBenchmark(("best-portable/" + rest).c_str(), RunBest, &signal, bits,
                                         TSearchIsa::Portable, 1u)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3);
        }
    }
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios come from the maps that the reporter fills during the runs, so they can be
    // printed only afterwards.
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
