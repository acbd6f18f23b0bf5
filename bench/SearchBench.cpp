// Times the look-ahead search the way the encoder drives it (one search per
// sample, state carried along) for the plain reference search and the fast
// search on the same signals, and prints the speed-up of each. The encode/
// benchmarks time the whole encoder (search, stream and preview), the
// encode-blocks/ ones the block-wise encoder fed 4096 samples at a time.
//
//   bench/make-recording.sh recording.raw
//   ZOVIRAVA_BENCH_RECORDING=recording.raw zovirava-bench [--benchmark_repetitions=3]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BestSignals.h"
#include "codec/CodecTables.h"
#include "codec/Encoder.h"
#include "support/WholeEncoder.h"
#include "codec/SearchIsa.h"
#include "codec/StreamEncoder.h"
#include "support/CodecReference.h"

namespace {

// The search benchmark's own set: the recording, noise and the sweep of the
// shared signals, and silence.
std::vector<TSignal> SearchSignals() {
    // Signals are moved out of the shared set, so their samples aren't copied. The order is the
    // one Signals() gives, not the order of the names in the condition.
    std::vector<TSignal> signals;
    for (TSignal& s : Signals())
        if (s.Name == "recording" || s.Name == "noise" || s.Name == "sweep") signals.push_back(std::move(s));
    // Silence gets the length of the last signal picked. At least one of the three names must have
    // matched, because back() on an empty vector is undefined.
    const std::size_t length = signals.back().Samples16.size();
    // The 8-bit samples start empty here and are derived from the 16-bit ones on the next line, so
    // both resolutions have a silent signal of the same length.
    signals.push_back({"silence", std::vector<std::int16_t>(length, 0), {}});
    signals.back().Samples8 = HighBytes(signals.back().Samples16);
    return signals;
}

// Plain is the reference search. Fast and Portable call the same FindBestCode functions, with the
// preferred build for this machine or with the portable one forced.
enum class TSearchKind { Plain, Fast, Portable };

// These names become the first part of a benchmark's name, and PrintRatios looks for "plain/",
// "fast/" and "portable/" literally, so a change here must be made there too.
const char* KindName(TSearchKind kind) {
    return kind == TSearchKind::Plain ? "plain" : kind == TSearchKind::Fast ? "fast" : "portable";
}

// Codes chosen per benchmark name, to check that every search picked the same.
std::map<std::string, std::uint64_t>& Checksums() {
    // Made on first use and kept for the whole run. The keys leave out the kind of search, which
    // is what lets the three kinds meet in one entry.
    static std::map<std::string, std::uint64_t> sums;
    return sums;
}

// Runs one search per sample and returns a checksum of the codes. The first sample is the starting
// value and gets no code, so the input must hold at least one sample and a signal of n samples
// yields n - 1 codes.
std::uint64_t Encode8(TSearchKind kind, const std::vector<std::int8_t>& samples, int depth) {
    const TCodecTables& tables = kCodecTables8;
    std::int8_t value = samples[0];
    std::int8_t step = 0;
    std::uint64_t sum = 0;
    const auto d = static_cast<std::int16_t>(depth);
    for (std::size_t k = 1; k < samples.size(); ++k) {
        const auto position = static_cast<std::int32_t>(k);
        const TSearchResult r = kind == TSearchKind::Plain
                                    ? ReferenceFindBestCode8(tables, samples, value, step, d, position)
                                : kind == TSearchKind::Fast
                                    ? FindBestCode8On(PreferredSearchIsa(), tables, samples, value, step, d, position)
                                    : FindBestCode8On(TSearchIsa::Portable, tables, samples, value, step, d, position);
        // The value is rebuilt with the step the search used, so this has to come before the step
        // is adapted. The next search starts from the rebuilt value, not from the true sample, as
        // a decoder would have it.
        value = Reconstruct8(tables, value, step, r.Code);
        // Halving drops the code's lowest bit: codes 6 and 7 both adapt the step with 3.
        step = AdaptStepIndex(tables, step, r.Code / 2);
        // The sum depends on the order of the codes as well as their values: codes 1, 2 give 1 *
        // 31 + 2 = 33, while 2, 1 give 63. Overflow just wraps, as the type is unsigned.
        sum = sum * 31 + r.Code;
    }
    return sum;
}

// The same loop as Encode8 on 16-bit samples, with the tables, search and reconstruction of
// resolution 9.
std::uint64_t Encode9(TSearchKind kind, const std::vector<std::int16_t>& samples, int depth) {
    const TCodecTables& tables = kCodecTables9;
    // The start is cut to a multiple of 256, towards zero: 1000 becomes 768 and -1000 becomes
    // -768.
    auto value = static_cast<std::int16_t>(samples[0] / 256 * 256);
    std::int8_t step = 0;
    std::uint64_t sum = 0;
    const auto d = static_cast<std::int16_t>(depth);
    for (std::size_t k = 1; k < samples.size(); ++k) {
        const auto position = static_cast<std::int32_t>(k);
        const TSearchResult r = kind == TSearchKind::Plain
                                    ? ReferenceFindBestCode9(tables, samples, value, step, d, position)
                                : kind == TSearchKind::Fast
                                    ? FindBestCode9On(PreferredSearchIsa(), tables, samples, value, step, d, position)
                                    : FindBestCode9On(TSearchIsa::Portable, tables, samples, value, step, d, position);
        value = static_cast<std::int16_t>(Reconstruct9(tables, value, step, r.Code));
        step = AdaptStepIndex(tables, step, r.Code / 2);
        sum = sum * 31 + r.Code;
    }
    return sum;
}

// Times one kind of search over a whole signal, then checks its codes against those of the other
// kinds. The key must be the same for all kinds on one signal, resolution and depth, and differ
// otherwise.
void RunEncode(benchmark::State& state, const TSignal* signal, int resolution, int depth, TSearchKind kind,
               std::string key) {
    std::uint64_t sum = 0;
    for (auto _ : state) {
        sum = resolution == 8 ? Encode8(kind, signal->Samples8, depth) : Encode9(kind, signal->Samples16, depth);
        benchmark::DoNotOptimize(sum);
    }
    // One item is one code, hence the length less one. The library turns this into
    // items_per_second, the counter TRatioReporter reads.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(signal->Samples16.size() - 1));
    // emplace leaves an existing entry alone, so the first run under a key sets the expected sum
    // and later ones are compared with it. The library may call this function several times for
    // one benchmark, and those calls are compared too. A mismatch marks the run as failed, which
    // keeps its rate out of the ratios.
    auto [it, fresh] = Checksums().emplace(key, sum);
    if (!fresh && it->second != sum) state.SkipWithError("the searches chose different codes");
}

void RunEncoder(benchmark::State& state, const TSignal* signal, int resolution, int depth) {
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> preview8;
    std::vector<std::int16_t> preview16;
    for (auto _ : state) {
        // Each resolution has its own preview type, so one of the two preview buffers stays empty.
        // The progress callback does nothing.
        if (resolution == 8)
            EncodeAdpcm8(kCodecTables8, signal->Samples8, depth, stream, preview8, [](int) {});
        else
            EncodeAdpcm9(kCodecTables9, signal->Samples16, depth, stream, preview16, [](int) {});
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(signal->Samples16.size() - 1));
}

// The block-wise encoder fed 4096 samples at a time, its output drained after
// each block, as a caller streaming a long source would.
template <class R>
void EncodeInBlocks(const std::vector<typename R::TSample>& samples, const TCodecTables& tables, int depth) {
    constexpr std::size_t block = 4096;
    // The encoder is told the total length up front, before it has seen a sample.
    TAdpcmEncoder<R> encoder(tables, depth, samples.size(), [](int) {});
    for (std::size_t at = 0; at < samples.size(); at += block) {
        // The last block may be short: 10000 samples go in as 4096, 4096 and 1808.
        encoder.Push(std::span(samples).subspan(at, std::min(block, samples.size() - at)));
        benchmark::DoNotOptimize(encoder.TakeBytes().data());
        benchmark::DoNotOptimize(encoder.TakePreview().data());
    }
    // Finish comes before the last TakeBytes, so that bytes it still puts out are drained as well.
    encoder.Finish();
    benchmark::DoNotOptimize(encoder.TakeBytes().data());
}

// Each iteration builds a new encoder, so its setup is part of the time measured.
void RunBlockEncoder(benchmark::State& state, const TSignal* signal, int resolution, int depth) {
    for (auto _ : state) {
        if (resolution == 8)
            EncodeInBlocks<TResolution8>(signal->Samples8, kCodecTables8, depth);
        else
            EncodeInBlocks<TResolution9>(signal->Samples16, kCodecTables9, depth);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(signal->Samples16.size() - 1));
}

// Collects samples per second so that the ratios can be printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // The library calls this for each batch of finished runs. The base class prints them as usual
    // first; the rates are only noted on the side.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With --benchmark_repetitions the median stands for the benchmark.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median)) continue;
            const auto it = run.counters.find("items_per_second");
            if (it == run.counters.end()) continue;
            std::string name = run.run_name.str();
            // MinTime adds a suffix to the name: "plain/noise/8bit/fast-mode/min_time:0.300" is
            // cut before "/min_time". A name without it stays whole, since find then returns npos.
            name = name.substr(0, name.find("/min_time"));
            // Single runs overwrite one another until a median arrives; from then on they no
            // longer replace it.
            if (median || !Medians.contains(name)) Rates[name] = it->second.value;
            if (median) Medians.insert(name);
        }
    }

    // Meant to be called once the benchmarks have run, as the table is built from the rates
    // gathered by then.
    void PrintRatios() const {
        std::printf("\n%-28s %15s %15s %10s %15s %10s\n", "signal/resolution/mode", "plain samples/s", "fast samples/s",
                    "fast/plain", "portable samples/s", "port./plain");
        for (const auto& [name, rate] : Rates) {
            const std::string prefix = "plain/";
            // rfind from position 0 tests for the prefix alone. This passes over the encoder
            // benchmarks and starts one row per plain result.
            if (name.rfind(prefix, 0) != 0) continue;
            const std::string rest = name.substr(prefix.size());
            const auto fast = Rates.find("fast/" + rest);
            const auto portable = Rates.find("portable/" + rest);
            // A command-line filter can leave some searches out. Without a fast rate there is no
            // row; without a portable one its columns show 0.
            if (fast == Rates.end()) continue;
            const double port = portable == Rates.end() ? 0 : portable->second;
            // The ratios are rates over the plain rate: 2,000,000 plain and 7,000,000 fast samples
            // per second print as 3.5x.
            std::printf("%-28s %15.0f %15.0f %9.1fx %15.0f %9.1fx\n", rest.c_str(), rate, fast->second,
                        fast->second / rate, port, port / rate);
        }
        std::printf("fast search build: %s\n", SearchIsaName(PreferredSearchIsa()));
    }

private:
    // Samples per second by shortened benchmark name; Medians holds the names whose rate here is
    // already a median.
    std::map<std::string, double> Rates;
    std::set<std::string> Medians;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The benchmarks keep pointers to these elements, so the vector must not change until they
    // have run.
    static const std::vector<TSignal> signals = SearchSignals();
    for (const TSignal& signal : signals)
        for (int resolution : {8, 9})
            for (int depth : {1, 2})
                for (TSearchKind kind : {TSearchKind::Plain, TSearchKind::Fast, TSearchKind::Portable}) {
                    const std::string rest = signal.Name + "/" + std::to_string(resolution) + "bit/" +
                                             (depth == 1 ? "fast-mode" : "normal-mode");
                    // The kind goes into the benchmark's name but not into the key, the last
                    // argument.
                    benchmark::RegisterBenchmark((std::string(KindName(kind)) + "/" + rest).c_str(), RunEncode, &signal,
                                                 resolution, depth, kind, rest)
                        ->Unit(benchmark::kMillisecond)
                        ->MinTime(0.3);
                }
    // The whole-encoder benchmarks take no kind of search and leave no checksum.
    for (const TSignal& signal : signals)
        for (int resolution : {8, 9})
            for (int depth : {1, 2})
                benchmark::RegisterBenchmark(("encode/" + signal.Name + "/" + std::to_string(resolution) + "bit/" +
                                              (depth == 1 ? "fast-mode" : "normal-mode"))
                                                 .c_str(),
                                             RunEncoder, &signal, resolution, depth)
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(0.3);
    for (const TSignal& signal : signals)
        for (int resolution : {8, 9})
            for (int depth : {1, 2})
                benchmark::RegisterBenchmark(("encode-blocks/" + signal.Name + "/" + std::to_string(resolution) +
                                              "bit/" + (depth == 1 ? "fast-mode" : "normal-mode"))
                                                 .c_str(),
                                             RunBlockEncoder, &signal, resolution, depth)
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(0.3);
    TRatioReporter reporter;
    // The reporter is passed in by hand so that its rates can still be read after the run.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
