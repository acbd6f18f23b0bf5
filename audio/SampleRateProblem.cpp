/*
 * Reads just the header and returns its rate if that is 0 or above 2147483647; a file that cannot
 * be opened or is no wave gives nothing.
 */
#include "audio/SampleRateProblem.h"

#include "audio/WaveHeader.h"

std::optional<std::uint32_t> UnusableWaveSampleRate(const std::string& path) {
    const std::unique_ptr<TFileSource> file = OpenSourceFile(path);
    if (!file) return std::nullopt;
    TWaveHeader header{};
    const TSourceLayout layout = ReadWaveHeader(*file, header);
    if (!layout.IsRiffWave && !IsWaveHeader(header)) return std::nullopt;
    const std::uint32_t rate = header.SampleRate;
    if (rate == 0 || rate > kLargestSoundFileRate) return rate;
    return std::nullopt;
}
