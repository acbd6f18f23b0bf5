// The listening view's costs: building the summaries of a long source, and one
// repaint of a 1,600-pixel-wide view at several zooms (offscreen).
#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <random>

#include "ui/WaveformView.h"

namespace {

constexpr int kRate = 44100;

// Music-like: two tones and some noise, with a click of one sample now and then.
template <class T> std::vector<T> Stereo(std::size_t frames, double scale) {
    std::vector<T> samples(frames * 2);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v = 0.5 * std::sin(2 * M_PI * 220 * t) + 0.3 * std::sin(2 * M_PI * 1234 * t) + noise(random);
        samples[2 * i] = static_cast<T>(scale * v);
        samples[2 * i + 1] = static_cast<T>(scale * (i % 100'003 == 0 ? 0.99 : -v));
    }
    return samples;
}

void BM_SummaryOneHourStereo16(benchmark::State& state) {
    const std::size_t frames = std::size_t{3600} * kRate;
    const std::vector<std::int16_t> samples = Stereo<std::int16_t>(frames, 32000);
    for (auto _ : state) benchmark::DoNotOptimize(BuildWaveSummary(samples, 2));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples.size()));
}

void BM_SummaryOneHourStereo32(benchmark::State& state) {
    const std::size_t frames = std::size_t{3600} * kRate;
    const std::vector<std::int32_t> samples = Stereo<std::int32_t>(frames, 32000);
    for (auto _ : state) benchmark::DoNotOptimize(BuildWaveSummary(samples, 2));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples.size()));
}

// One hour of stereo source and result, as the panel holds them (32-bit
// samples, 1.27 GB each), with their summaries and the difference's.
struct TPaintSignals {
    std::shared_ptr<const TWaveSignal> Source, Result;
    std::shared_ptr<const TWaveDifference> Difference;
};

const TPaintSignals& PaintSignals() {
    static const TPaintSignals made = [] {
        const std::size_t frames = std::size_t{3600} * kRate;
        std::vector<std::int32_t> source = Stereo<std::int32_t>(frames, 32000);
        std::vector<std::int32_t> result(source);
        for (auto& v : result) v = v / 512 * 512;
        TPaintSignals s;
        s.Source = MakeWaveSignal(std::move(source), 2, kRate, 32768);
        s.Result = MakeWaveSignal(std::move(result), 2, kRate, 32768);
        s.Difference = MakeWaveDifference(s.Source, s.Result);
        return s;
    }();
    return made;
}

// range(0): frames per pixel times 64 (64 = one frame a pixel); 0 = whole signal.
void BM_PaintView1600(benchmark::State& state) {
    const TPaintSignals& shown = PaintSignals();
    TWaveformView view;
    view.resize(1600, 400);
    view.SetSignals(shown.Source, shown.Result, shown.Difference);
    const double scale = state.range(0) == 0 ? 1e18 : static_cast<double>(state.range(0)) / 64;
    view.SetView(static_cast<double>(shown.Source->Frames()) * 0.37 + 0.5, scale);
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view.render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["frames_per_pixel"] = view.FramesPerPixel();
}

} // namespace

BENCHMARK(BM_SummaryOneHourStereo16)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SummaryOneHourStereo32)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaintView1600)
    ->Arg(1)          // 64 pixels a frame
    ->Arg(64)         // a frame a pixel
    ->Arg(64 * 29)    // 29 frames a pixel: within the finest block
    ->Arg(64 * 441)   // 10 ms a pixel: 16 seconds across
    ->Arg(64 * 1000)  // cut blocks at every column edge
    ->Arg(64 * 10000) // 10000 frames a pixel
    ->Arg(0)          // the whole hour, about 99,000 frames a pixel
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
