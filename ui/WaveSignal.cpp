/*
 * Builds signals from raw samples or from a finished lane, and the difference between two signals.
 * Both MakeWaveSignal overloads fill the same basic fields, but one computes the summary from its
 * samples and the other takes it ready made. Channels and FullScale are raised to at least 1, so
 * that dividing by them holds. MakeWaveDifference keeps both signals and a summary of result minus
 * source.
 */
#include "ui/WaveSignal.h"

#include <algorithm>
#include <cstdlib>

std::shared_ptr<const TWaveSignal> MakeWaveSignal(std::vector<std::int32_t> samples, int channels, int sampleRate,
                                                  int fullScale) {
    auto signal = std::make_shared<TWaveSignal>();
    signal->Channels = std::max(channels, 1);
    signal->SampleRate = sampleRate;
    signal->FullScale = std::max(fullScale, 1);
    // Summarized before the samples are moved into the store, since the vector's contents cannot
    // be relied on afterwards.
    signal->Summary = BuildWaveSummary(std::span<const std::int32_t>(samples), signal->Channels);
    signal->TotalFrames = signal->Summary.Frames;
    signal->Samples = MakeMemorySampleStore(std::move(samples));
    return signal;
}

std::shared_ptr<const TWaveSignal> MakeWaveSignal(TListeningLane lane, int fullScale) {
    auto signal = std::make_shared<TWaveSignal>();
    signal->Samples = lane.Samples;
    signal->Channels = std::max(lane.Channels, 1);
    signal->SampleRate = lane.SampleRate;
    signal->FullScale = std::max(fullScale, 1);
    signal->Summary = std::move(lane.Summary);
    signal->TotalFrames = lane.TotalFrames;
    signal->AsRead = lane.AsRead;
    return signal;
}

// Returns null when a signal is missing or the channel counts or full scales differ. A summary
// passed in is moved from and used as it stands, without reading samples.
std::shared_ptr<const TWaveDifference> MakeWaveDifference(std::shared_ptr<const TWaveSignal> source,
                                                          std::shared_ptr<const TWaveSignal> result,
                                                          TWaveSummary* summary) {
    if (!source || !result || source->Channels != result->Channels || source->FullScale != result->FullScale)
        return nullptr;
    auto difference = std::make_shared<TWaveDifference>();
    difference->Source = std::move(source);
    difference->Result = std::move(result);
    if (summary) {
        difference->Summary = std::move(*summary);
    } else {
        // A block of frames at a time from both.
        const auto channels = static_cast<std::size_t>(difference->Source->Channels);
        const std::size_t frames = std::min(difference->Source->Summary.Frames, difference->Result->Summary.Frames);
        TWaveSummaryBuilder builder(difference->Source->Channels, frames);
        std::vector<std::int32_t> s, r;
        // 70000 frames go through as 32768, 32768 and 4464; the buffers are resized so that the
        // last read asks for no more than is left.
        for (std::size_t at = 0; at < frames; at += 1 << 15) {
            const std::size_t n = std::min<std::size_t>(1 << 15, frames - at) * channels;
            s.resize(n);
            r.resize(n);
            difference->Source->ReadFrames(at, s);
            difference->Result->ReadFrames(at, r);
            for (std::size_t i = 0; i < n; ++i) r[i] -= s[i];
            builder.Add(r);
        }
        difference->Summary = builder.Summary();
    }
    if (!difference->Summary.Levels.empty()) {
        // The last level's first entry is taken as the whole range: a Min of -7 and a Max of 5
        // give a peak of 7.
        const TMinMax all = difference->Summary.Levels.back().front();
        difference->PeakMagnitude = std::max(std::abs(all.Min), std::abs(all.Max));
    }
    return difference;
}
