// Arbitrary bytes through the preparation, straight from memory: the sound-file
// library over the bytes (through the canonical view of a wave the wave reader
// understands), the block reader's handling of damage, mixing, resampling,
// levels, trim and dither. The first byte picks the options; the prepared wave
// must be a canonical 16-bit wave that describes exactly its own samples.
#include <cstdlib>
#include <span>

#include "audio/Prepare.h"
#include "audio/SoundFileReader.h"
#include "audio/WaveHeader.h"
#include "core/messages/Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t pick = data[0];
    TMemorySource source(std::span<const std::uint8_t>(data + 1, size - 1));
    (void)SoundFormatName(source);

    TPrepareOptions options;
    options.Enabled = true;
    constexpr std::uint32_t kRates[] = {0, 8000, 11025, 48000};
    options.RateHz = kRates[pick & 3];
    options.Mono = pick & 4;
    options.RemoveDc = pick & 8;
    if (pick & 16) options.NormalizeDbfs = -1.0;
    if (pick & 32) options.TrimDbfs = -60.0;
    options.Dither = pick & 64;
    const int keptBits = pick & 128 ? 9 : 8;

    const TPreparedWave prepared = PrepareSoundFile(source, "fuzz", options, keptBits);
    if (!prepared) {
        const std::string text = PrepareFailureMessage(*prepared.Error, "fuzz");
        if (text.empty() || text.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    for (const std::string& warning : PreparedWarnings(prepared, "fuzz"))
        if (warning.find('\n') != std::string::npos) std::abort();
    TSourceReader& wave = *prepared.Wave;
    TWaveHeader header{};
    const TSourceLayout layout = ReadWaveHeader(wave, header);
    if (!IsWaveHeader(header) || header.BitsPerSample != 16 || header.FormatTag != kFormatTagPcm ||
        layout.DataOffset != 44 || 44u + header.DataSize != wave.Size() || header.Channels == 0)
        std::abort();
    if (options.Mono && header.Channels != 1) std::abort();
    if (options.RateHz != 0 && header.SampleRate != options.RateHz) std::abort();
    return 0;
}
