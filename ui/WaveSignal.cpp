#include "ui/WaveSignal.h"

#include <algorithm>
#include <cstdlib>

std::shared_ptr<const TWaveSignal> MakeWaveSignal(std::vector<std::int32_t> samples, int channels, int sampleRate,
                                                  int fullScale) {
    auto signal = std::make_shared<TWaveSignal>();
    signal->Channels = std::max(channels, 1);
    signal->SampleRate = sampleRate;
    signal->FullScale = std::max(fullScale, 1);
    signal->Samples = std::move(samples);
    signal->Summary = BuildWaveSummary(std::span<const std::int32_t>(signal->Samples), signal->Channels);
    return signal;
}

std::shared_ptr<const TWaveDifference> MakeWaveDifference(std::shared_ptr<const TWaveSignal> source,
                                                          std::shared_ptr<const TWaveSignal> result) {
    if (!source || !result || source->Channels != result->Channels || source->FullScale != result->FullScale)
        return nullptr;
    auto difference = std::make_shared<TWaveDifference>();
    difference->Source = std::move(source);
    difference->Result = std::move(result);
    difference->Summary =
        BuildDifferenceSummary(difference->Source->Samples, difference->Result->Samples, difference->Source->Channels);
    if (!difference->Summary.Levels.empty()) {
        const TMinMax all = difference->Summary.Levels.back().front();
        difference->PeakMagnitude = std::max(std::abs(all.Min), std::abs(all.Max));
    }
    return difference;
}

TRawScan TWaveDifference::RawScan() const {
    return DifferenceScanOf(Source->Samples, Result->Samples, Source->Channels);
}
