#include "audio/SampleRateProblem.h"

#include <cstdint>
#include <limits>

#include "audio/WaveHeader.h"

std::optional<std::string> WaveSampleRateProblem(const std::string& path) {
    const std::unique_ptr<TFileSource> file = OpenSourceFile(path);
    if (!file) return std::nullopt;
    TWaveHeader header{};
    const TSourceLayout layout = ReadWaveHeader(*file, header);
    if (!layout.IsRiffWave && !IsWaveHeader(header)) return std::nullopt;
    const std::uint32_t rate = header.SampleRate;
    if (rate == 0) return "the sample rate in its header is 0 Hz";
    constexpr auto kLargest = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    if (rate > kLargest)
        return "the sample rate in its header, " + std::to_string(rate) + " Hz, is more than the " +
               std::to_string(kLargest) + " Hz a sound file may have";
    return std::nullopt;
}
