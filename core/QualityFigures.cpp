/*
 * Sums signal and error power sample by sample and turns the sums into decibels on request. Each
 * pair feeds the whole-file statistics, the weighted sums and the current 20 ms segment. The
 * latest full segment is held back unjudged, so that a short tail can still be merged into it.
 */
#include "core/QualityFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The arguments are power sums, hence the factor 10: 100 against 1 gives 20 dB. Noise is tested
// first, so silence coded without error counts as infinitely good.
double RatioDb(double signal, double noise) {
    if (noise == 0) return std::numeric_limits<double>::infinity();
    if (signal == 0) return -std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(signal / noise);
}

std::string Db(double db) {
    if (std::isinf(db)) return db > 0 ? "inf" : "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", db);
    return text;
}

} // namespace

TQualityAccumulator::TQualityAccumulator(std::uint32_t sampleRate, double fullScale)
    : TQualityAccumulator(sampleRate ? sampleRate : 8000, fullScale, 0) {}

// At 8000 Hz a segment is 160 samples. The minimum of 1 matters below 25 Hz, where rounding gives
// 0, a length the count in Add would never meet.
TQualityAccumulator::TQualityAccumulator(std::uint32_t sampleRate, double fullScale, int)
    : SourceWeighting(sampleRate), ErrorWeighting(sampleRate),
      SegmentLength(std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::lround(sampleRate * 0.02)))),
      QuietPower(fullScale * fullScale * 1e-5), Worst(std::numeric_limits<double>::infinity()) {}

void TQualityAccumulator::Add(std::int64_t source, std::int64_t decoded) {
    Whole.Add(source, decoded);
    const double s = static_cast<double>(source), e = static_cast<double>(decoded - source);
    const double ws = SourceWeighting.Filter(s), we = ErrorWeighting.Filter(e);
    WeightedSignal += ws * ws;
    WeightedNoise += we * we;
    Current.Signal += s * s;
    Current.Noise += e * e;
    if (++Current.Count == SegmentLength) {
        // With segments of 160, 400 samples close the first at 320, hold the second and leave 80
        // in Current; Result judges those last 240 together.
        if (HaveLast) Close(Last);
        Last = Current;
        HaveLast = true;
        Current = {};
    }
}

void TQualityAccumulator::Close(const TSums& segment) {
    if (segment.Count == 0 || segment.Signal / static_cast<double>(segment.Count) < QuietPower) return;
    Worst = std::min(Worst, RatioDb(segment.Signal, segment.Noise));
    AnyLoud = true;
}

TQualityFigures TQualityAccumulator::Result() const {
    TQualityFigures figures;
    figures.Whole = Whole.Result();
    // Closing the tail on a copy leaves the running sums untouched, so more pairs may follow a
    // call.
    TQualityAccumulator end = *this;
    TSums last = end.Last;
    last.Signal += end.Current.Signal;
    last.Noise += end.Current.Noise;
    last.Count += end.Current.Count;
    end.Close(last);
    figures.WorstSegmentSnrDb = end.AnyLoud ? end.Worst : figures.Whole.SignalToNoiseDb;
    figures.AWeightedSnrDb = RatioDb(WeightedSignal, WeightedNoise);
    return figures;
}

std::string FormatQualityFigures(const TQualityFigures& figures) {
    return "worst 20 ms " + Db(figures.WorstSegmentSnrDb) + " dB, A-weighted " + Db(figures.AWeightedSnrDb) + " dB";
}
