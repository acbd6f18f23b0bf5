#include "writers/PcmFormat.h"

#include <algorithm>

namespace {

constexpr std::uint8_t PcmStartByte = 0x80;
constexpr std::uint8_t PcmEndMark[2] = {0x00, 0xFF};

void PutLe16(std::uint8_t* at, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    at[0] = static_cast<std::uint8_t>(u & 0xFF);
    at[1] = static_cast<std::uint8_t>(u >> 8);
}

std::vector<std::uint8_t> WithHeader(const TWaveHeader& header, std::size_t dataBytes) {
    std::vector<std::uint8_t> bytes(44 + dataBytes);
    WaveHeaderToBytes(header, bytes.data());
    return bytes;
}

} // namespace

std::vector<std::uint8_t> MakePcm8Bytes(std::span<const std::int8_t> samples, const TPercentFn& progress) {
    const std::size_t n = samples.size();
    std::vector<std::uint8_t> bytes(n + 3);
    bytes[0] = PcmStartByte;
    TPercentReporter reporter(progress);
    for (std::size_t k = 0; k < n; ++k) {
        auto value = static_cast<std::uint8_t>(static_cast<std::uint8_t>(samples[k]) ^ 0x80u);
        // 0x00 is kept for the end mark alone, so a sample never takes it.
        if (value == 0x00) value = 0x01;
        bytes[k + 1] = value;
        reporter.Send(static_cast<std::int64_t>(k) * 100 / static_cast<std::int64_t>(n));
    }
    bytes[n + 1] = PcmEndMark[0];
    bytes[n + 2] = PcmEndMark[1];
    return bytes;
}

TWaveHeader NineBitHeader(const TWaveHeader& source, bool rawSource, std::size_t sampleCount) {
    TWaveHeader header = source;
    if (rawSource) header = MakeCanonicalWaveHeader(1, kRawSourceSampleRate, 16, 0);
    UpdateWaveHeader(header, 0, 0, 16, 0);
    const std::uint64_t dataSize = static_cast<std::uint64_t>(sampleCount) * 2;
    header.DataSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataSize, UINT32_MAX));
    header.RiffSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataSize + 36, UINT32_MAX));
    return header;
}

std::vector<std::uint8_t> MakePcm9WaveBytes(const TWaveHeader& header, std::span<const std::int16_t> samples,
                                            const TPercentFn& progress) {
    const std::size_t n = samples.size();
    std::vector<std::uint8_t> bytes = WithHeader(header, 2 * n);
    TPercentReporter reporter(progress);
    for (std::size_t k = 0; k < n; ++k) {
        PutLe16(bytes.data() + 44 + 2 * k, static_cast<std::int16_t>(samples[k] & ~0x7F));
        reporter.Send(static_cast<std::int64_t>(k + 1) * 100 / static_cast<std::int64_t>(n));
    }
    return bytes;
}

std::vector<std::uint8_t> MakeWaveBytes(const TWaveHeader& header, std::span<const std::uint8_t> samples8) {
    std::vector<std::uint8_t> bytes = WithHeader(header, samples8.size());
    std::copy(samples8.begin(), samples8.end(), bytes.begin() + 44);
    return bytes;
}

std::vector<std::uint8_t> MakeWaveBytes(const TWaveHeader& header, std::span<const std::int16_t> samples16) {
    std::vector<std::uint8_t> bytes = WithHeader(header, 2 * samples16.size());
    for (std::size_t k = 0; k < samples16.size(); ++k) PutLe16(bytes.data() + 44 + 2 * k, samples16[k]);
    return bytes;
}
